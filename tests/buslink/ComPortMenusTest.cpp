// The COM entries of the Port menus from a fixed port list: the highest COM
// number, the listing by name with its cut and rescan, the listing by
// number with the scanner's additions, and the check marks.

#include "ComPortMenus.h"
#include "CIniFile.h"
#include "TestSupport.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

namespace {

class FakeEnumerator : public ComPortEnumerator
{
public:
    QList<ComPortEntry> ports;
    int listings = 0;

    QList<ComPortEntry> listPorts() override
    {
        ++listings;
        return ports;
    }
    QString devicePath(int number) override { return QStringLiteral("/dev/fake%1").arg(number); }

    void set(const QList<int> &numbers)
    {
        ports.clear();
        for (int n : numbers)
            ports.append({QStringLiteral("COM%1").arg(n), QStringLiteral("Adapter (COM%1)").arg(n),
                          QStringLiteral("/dev/ttyUSB%1").arg(n)});
    }
};

struct MenusRig
{
    MenusRig()
        : ini(testsupport::freshDir(QStringLiteral("comportmenus")) + QStringLiteral("/tavro.ini"))
        , menus(ports, ini)
    {}

    QStringList captions() const
    {
        QStringList out;
        for (const auto &e : menus.mnuPort())
            out << e.caption;
        return out;
    }

    FakeEnumerator ports;
    CIniFile ini;
    ComPortMenus menus;
};

const auto kAccepts = [](int) { return true; };
const auto kRefuses255 = [](int n) { return n < 255; };

TEST(ComPortMenusTest, TheHighestComNumberLimitsTheListAndTheNumbers)
{
    struct Case
    {
        std::function<bool(int)> accepts;
        int max;
        QStringList byName;
        QStringList byNumber;
    };
    const Case cases[] = {
        {kAccepts,
         255,
         {"Adapter (COM3)", "Adapter (COM12)", "Adapter (COM17)", "Adapter (COM200)"},
         {"COM&1", "COM&3", "COM&12", "COM&17", "COM&200"}},
        {kRefuses255, 16, {"Adapter (COM3)", "Adapter (COM12)"}, {"COM&1", "COM&3", "COM&12"}},
    };
    for (const Case &c : cases) {
        MenusRig rig;
        rig.ports.set({3, 12, 17, 200});
        rig.menus.probeMaxComNumber(c.accepts);
        EXPECT_EQ(rig.menus.maxComPort, c.max);
        rig.menus.buildPortMenusFromList();
        EXPECT_EQ(rig.captions(), c.byName) << c.max;
        rig.menus.useComportNames = false;
        rig.menus.buildPortMenus();
        EXPECT_EQ(rig.captions(), c.byNumber) << c.max;
        EXPECT_EQ(rig.menus.mnuAuxPort().size(), rig.menus.mnuPort().size());
    }
}

TEST(ComPortMenusTest, AComNumberAboveTheHighestEndsTheListByName)
{
    MenusRig rig;
    rig.ports.set({4, 9, 300, 5});
    rig.menus.probeMaxComNumber(kAccepts);
    rig.menus.buildPortMenusFromList();
    ASSERT_EQ(rig.menus.mnuPort().size(), 2);
    EXPECT_EQ(rig.menus.mnuPort()[0].index, 1);
    EXPECT_EQ(rig.menus.mnuPort()[0].tag, QStringLiteral("COM4"));
    EXPECT_EQ(rig.menus.mnuPort()[1].index, 2);
    EXPECT_EQ(rig.menus.mnuPort()[1].tag, QStringLiteral("COM9"));
    // The device path goes with the entry, so the menu can show it.
    EXPECT_EQ(rig.menus.mnuPort()[1].devicePath, QStringLiteral("/dev/ttyUSB9"));
    EXPECT_EQ(rig.menus.comNumberOf(rig.menus.mnuPort()[1]), 9);
}

TEST(ComPortMenusTest, TheScannersPortsGetAStarUnlessTheSystemListsThem)
{
    MenusRig rig;
    rig.ports.set({3, 4});
    rig.ini.WriteString("AddComPorts", "AddPort1", "7");
    rig.ini.WriteString("AddComPorts", "AddPort3", "3");
    rig.ini.WriteString("AddComPorts", "Other", "9");
    rig.ini.WriteString("AddComPorts", "AddPort4", "20");
    rig.menus.useComportNames = false;
    rig.menus.probeMaxComNumber(kRefuses255);
    rig.menus.buildPortMenus();
    // COM1 is offered though missing; every key of the section counts; 20
    // is above the highest number.
    EXPECT_EQ(rig.captions(), QStringList({"COM&1", "COM&3", "COM&4", "*COM&7", "*COM&9"}));
    ASSERT_NE(rig.menus.portElement(7), nullptr);
    EXPECT_EQ(rig.menus.portElement(7)->devicePath, QStringLiteral("/dev/fake7"));
    EXPECT_EQ(rig.menus.portElement(5), nullptr);
}

TEST(ComPortMenusTest, RescanAddsAndRemovesEntriesAfterTheHandlerReturns)
{
    MenusRig rig;
    rig.menus.probeMaxComNumber(kAccepts);
    int builds = 0;
    QObject::connect(&rig.menus, &ComPortMenus::menusBuilt, [&] { ++builds; });
    // The listing runs from the event loop once the handler has returned.
    const auto built = [&](int count) {
        return waitUntil([&] { return builds == count; }, 2000) == WaitResult::Satisfied;
    };
    rig.ports.set({3, 5});
    rig.menus.prepareMenus();
    EXPECT_EQ(rig.ports.listings, 0);
    ASSERT_TRUE(built(1));
    EXPECT_EQ(rig.captions(), QStringList({"Adapter (COM3)", "Adapter (COM5)"}));

    rig.ports.set({5, 8, 9});
    rig.menus.mnuRescanPortsClick();
    ASSERT_TRUE(built(2));
    EXPECT_EQ(rig.captions(), QStringList({"Adapter (COM5)", "Adapter (COM8)", "Adapter (COM9)"}));

    // An empty list keeps element 1 as it was.
    rig.ports.set({});
    rig.menus.mnuRescanPortsClick();
    ASSERT_TRUE(built(3));
    EXPECT_EQ(rig.captions(), QStringList({"Adapter (COM5)"}));

    // The listing by number is built once; rescan does nothing there.
    rig.menus.useComportNames = false;
    const int listings = rig.ports.listings;
    rig.menus.mnuRescanPortsClick();
    EXPECT_FALSE(rig.menus.TimerScanComPorts.isActive());
    EXPECT_EQ(rig.ports.listings, listings);
}

TEST(ComPortMenusTest, TheListByNameFallsBackToTheNumbers)
{
    MenusRig rig;
    // A port without a name and a printer port are skipped; nothing is
    // left, so the numbers are listed.
    rig.ports.ports = {{"COM3", "", "/dev/a"}, {"LPT1", "Printer", "/dev/lp0"}};
    rig.menus.probeMaxComNumber(kAccepts);
    // The busy pointer shows for the whole listing, both ways of it.
    QStringList pointer;
    rig.menus.busyPointer = [&](bool on) {
        pointer << QStringLiteral("%1 after %2 listings").arg(on ? 1 : 0).arg(rig.ports.listings);
    };
    const int listings = rig.ports.listings;
    EXPECT_EQ(rig.menus.getPortList(), 1);
    EXPECT_EQ(pointer,
              (QStringList{QStringLiteral("1 after %1 listings").arg(listings),
                           QStringLiteral("0 after %1 listings").arg(rig.ports.listings)}));
    EXPECT_GT(rig.ports.listings, listings);
    EXPECT_EQ(rig.menus.comPortList[0].friendlyName, QStringLiteral("COM3"));
    EXPECT_EQ(rig.menus.comPortList[0].devicePath, QStringLiteral("/dev/fake3"));
}

TEST(ComPortMenusTest, CheckMarksFollowTheBusControlsPorts)
{
    for (const bool byName : {true, false}) {
        MenusRig rig;
        rig.ports.set({3, 5});
        rig.menus.useComportNames = byName;
        rig.menus.probeMaxComNumber(kAccepts);
        byName ? rig.menus.buildPortMenusFromList() : rig.menus.buildPortMenus();
        const auto entryFor = [&](const QList<ComPortMenus::MenuEntry> &list, int n) {
            for (const auto &e : list)
                if (rig.menus.comNumberOf(e) == n)
                    return e;
            ADD_FAILURE() << "no entry for COM" << n;
            return ComPortMenus::MenuEntry();
        };

        // Main port on COM3, aux port on COM5.
        rig.menus.checkMnuComPort(3, true, 5, true);
        EXPECT_TRUE(entryFor(rig.menus.mnuPort(), 3).checked);
        EXPECT_TRUE(entryFor(rig.menus.mnuPort(), 3).enabled);
        EXPECT_FALSE(entryFor(rig.menus.mnuPort(), 5).checked);
        EXPECT_FALSE(entryFor(rig.menus.mnuPort(), 5).enabled);
        EXPECT_TRUE(entryFor(rig.menus.mnuAuxPort(), 5).checked);
        EXPECT_FALSE(entryFor(rig.menus.mnuAuxPort(), 3).checked);
        EXPECT_FALSE(entryFor(rig.menus.mnuAuxPort(), 3).enabled);

        // ASCII mode: the plain port holds COM3, the bus control is closed.
        rig.menus.checkMnuComPort(3, false, -1, false);
        for (const auto &e : rig.menus.mnuPort())
            EXPECT_FALSE(e.checked);
        for (const auto &e : rig.menus.mnuAuxPort())
            EXPECT_TRUE(e.enabled);
    }
}

TEST(ComPortMenusTest, ComNumberFromName)
{
    const std::pair<const char *, int> cases[] = {{"COM12", 12}, {"com7", 7}, {"", 0},
                                                  {"COM", 0},    {"COMx", 0}, {"COM3a", 3}};
    for (const auto &[name, number] : cases)
        EXPECT_EQ(ComPortMenus::comPortNumberFromComPortName(QString::fromLatin1(name)), number)
            << name;
}

} // namespace
