// The port scanner without its window: which errors count as a present
// port, the rows it leaves, and what Save stores.

#include "PortCheckScan.h"
#include "CIniFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QMap>

namespace {

class FakeProbe : public PortProbe
{
public:
    // Keyed by COM number. A port without an entry answers 8002, which the scan takes as no such
    // port, so a test lists just the ports it cares about.
    QMap<int, Result> results;
    QList<int> probed;

    Result tryOpen(int n) override
    {
        probed.append(n);
        return results.value(n, {8002, QStringLiteral("Invalid port number")});
    }
};

// Each call starts in a fresh directory, so no keys from another test are found.
CIniFile freshIni()
{
    return CIniFile(testsupport::freshDir(QStringLiteral("portcheck")) +
                    QStringLiteral("/tavro.ini"));
}

// The key names of [AddComPorts] (the list starts at index 1).
QStringList keys(const CIniFile &ini)
{
    return ini.GetAllKeyNames("AddComPorts").mid(1);
}

TEST(PortCheckScanTest, PortsHeldElsewhereOrNotOpenCountAsPresentAndAreSaved)
{
    FakeProbe probe;
    probe.results[2] = {0, QString()};
    probe.results[5] = {8005, QStringLiteral("Port already open")};
    probe.results[12] = {8012, QStringLiteral("The device is not open")};
    // 8010 is the counterpart to 8005 and 8012: it is an error that means no port, so COM14 gets
    // no row.
    probe.results[14] = {8010, QStringLiteral("The hardware is not available")};
    PortCheckScan scan;
    int redraws = 0;
    scan.scanPorts(
        16, probe, [](int n) { return n == 5; }, [&] { ++redraws; });

    EXPECT_EQ(probe.probed.size(), 16);
    // Two redraws for each of the 16 ports.
    EXPECT_EQ(redraws, 32);
    ASSERT_EQ(scan.rows.size(), 3);
    EXPECT_EQ(scan.rows[0].text, QStringLiteral("COM2"));
    EXPECT_EQ(scan.rows[0].status, QStringLiteral("ok"));
    EXPECT_EQ(scan.rows[1].text, QStringLiteral("COM5"));
    EXPECT_EQ(scan.rows[1].status, QStringLiteral("Port already open"));
    EXPECT_EQ(scan.rows[2].text, QStringLiteral("COM12"));
    // 8005 shows its description, while 8012 shows the bare number.
    EXPECT_EQ(scan.rows[2].status, QStringLiteral("error 8012"));
    EXPECT_EQ(scan.rows[2].tag, QStringLiteral("12"));
    // Rows start checked when the Port menu has the port.
    EXPECT_FALSE(scan.rows[0].checked);
    EXPECT_TRUE(scan.rows[1].checked);
    EXPECT_TRUE(scan.saveEnabled());
    EXPECT_EQ(scan.step2Hint(),
              QStringLiteral("Select the ports you want Tavro to use\nand click [save]."));

    CIniFile ini = freshIni();
    ini.WriteString("AddComPorts", "AddPort1", "9");
    ini.WriteString("AddComPorts", "AddPort2", "10");
    // Ticks COM12 by hand, next to COM5, which the scan had already ticked.
    scan.rows[2].checked = true;
    // Saving first removes AddPort1 to AddPort16, then writes the checked rows. COM2 in the first
    // row is unchecked, so AddPort1 disappears; COM5 in the second becomes AddPort2 and COM12 in
    // the third becomes AddPort3.
    scan.savePorts(ini, 16);
    // Each checked row under its position in the list.
    EXPECT_EQ(keys(ini), QStringList({"AddPort2", "AddPort3"}));
    EXPECT_EQ(ini.GetNumber("AddComPorts", "AddPort2", 0), 5);
    EXPECT_EQ(ini.GetNumber("AddComPorts", "AddPort3", 0), 12);
}

TEST(PortCheckScanTest, SavingWithNothingCheckedClearsButAnEmptyListKeepsTheSection)
{
    FakeProbe probe;
    probe.results[3] = {0, QString()};
    PortCheckScan scan;
    scan.scanPorts(16, probe, [](int) { return false; });
    ASSERT_EQ(scan.rows.size(), 1);
    // No row is checked, so the button is off. savePorts is called all the same, and it clears the
    // old keys.
    EXPECT_FALSE(scan.saveEnabled());
    CIniFile ini = freshIni();
    ini.WriteString("AddComPorts", "AddPort1", "9");
    ini.WriteString("AddComPorts", "AddPort16", "10");
    ini.WriteString("AddComPorts", "AddPort17", "11");
    scan.savePorts(ini, 16);
    // The limit 16 bounds the clearing: AddPort16 goes, AddPort17 lies beyond it and stays.
    EXPECT_EQ(keys(ini), QStringList({"AddPort17"}));

    PortCheckScan none;
    // The temporary probe lives until the end of this statement, which covers the whole scan.
    none.scanPorts(16, *std::make_unique<FakeProbe>(), {});
    EXPECT_TRUE(none.rows.isEmpty());
    EXPECT_EQ(none.step2Hint(),
              QStringLiteral("Select the ports you want Tavro to use\nNo Ports found."));
    none.savePorts(ini, 16);
    EXPECT_EQ(keys(ini), QStringList({"AddPort17"}));
}

} // namespace
