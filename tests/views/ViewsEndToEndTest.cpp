// The views behind the real bus control over TCP to the device simulator:
// after an inventory the monitor holds the sent and received frames, the data
// window the serial numbers and the big counter's text their count.

#include "CIniFile.h"
#include "CSender.h"
#include "FrameByteInfo.h"
#include "OneReaderSim.h"
#include "ReplyRig.h"
#include "SimTcpConnection.h"
#include "Simulator.h"
#include "TavroViews.h"

#include "TestSupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

using namespace kelvosim;

namespace {

// Runs inventories against a simulated reader holding two tags and checks what each view shows.
// SetUp starts the simulator, wires the reply dispatcher, the monitor and the serial-number output
// to one shared bus control, and connects last, so the views are in place before traffic starts.
// The monitor is attached to the bus itself, while serial numbers reach the data window through
// the host class, which passes them on to the real output.
constexpr int kReader = testsupport::kSimReaderAddress;

// The main window as the reply handlers see it, with the views' real data
// window and serial-number output behind it.
class ViewsReplyHost : public FakeReplyHost
{
public:
    explicit ViewsReplyHost(TavroViews &views)
        : m_views(views)
    {}
    void dataToList(const QString &line) override
    {
        FakeReplyHost::dataToList(line);
        m_views.serialOutput.dataToList(line);
    }
    void showSerialNumber(int tagType, const QString &serial, const QString &suffix) override
    {
        FakeReplyHost::showSerialNumber(tagType, serial, suffix);
        m_views.serialOutput.showSerialNumber(tagType, serial, suffix);
    }
    // Unlike the two overrides above, this one bypasses the fake and answers from the real
    // output's static function.
    int uidPrefixToFamily(const QString &prefix) const override
    {
        return SerialNumberOutput::uidPrefixToFamily(prefix);
    }

private:
    TavroViews &m_views;
};

class ViewsEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DeviceConfig d;
        d.name = QStringLiteral("reader");
        d.address = kReader;
        d.deviceType = 0x2026;
        TagConfig a;
        a.name = QStringLiteral("a");
        a.type = 4;
        a.uid = QByteArray::fromHex("E004010203040506");
        a.memory = QByteArray::fromHex("11223344");
        // The copy keeps type 4 and the memory bytes, so the tags differ just in name and serial
        // number.
        TagConfig b = a;
        b.name = QStringLiteral("b");
        b.uid = QByteArray::fromHex("E0040A0B0C0D0E0F");
        d.tags = {a, b};
        SimConfig config;
        config.devices.push_back(d);
        LinkConfig link;
        link.name = QStringLiteral("tcp");
        link.kind = LinkKind::TcpServer;
        // Port 0 lets the system pick a free port, which is why the connection below is given the
        // simulator rather than a port number.
        link.port = 0;
        config.links.push_back(link);
        sim = std::make_unique<Simulator>(config);
        QString error;
        ASSERT_TRUE(sim->start(&error)) << error.toStdString();

        r.dispatcher.attach(r.rig.dc);
        r.dispatcher.setServices({.host = &host,
                                  .statusLine = &r.rig.desk,
                                  .parsers = &r.parsers,
                                  .tags = &r.tags,
                                  .version = &r.version,
                                  .data = &host,
                                  .devices = &host,
                                  .diagnosticsAndEpc = &host});
        r.tags.setServices({.data = &host, .statusLine = &r.rig.desk, .diagnosticsAndEpc = &host});
        r.rig.wait.setServices({.host = &r.rig.desk, .windows = &r.rig.desk});

        views.monitor.attachBus(r.rig.dc);
        SerialNumberOutput::Services s;
        // These lambdas read the bus control and the rig state when they are called, so they
        // answer for the frame then being handled, not for the state during SetUp.
        s.rxSource = [this] { return r.rig.dc.rxSRC(); };
        s.rxStatusByte = [this] { return int(r.rig.dc.rxByte(1)); };
        s.deviceType = [this] { return r.rig.state.identity.deviceType; };
        views.serialOutput.setServices(s);
        views.bigCounter.showNumReads = true;

        ASSERT_TRUE(connection.connect(*sim));
    }

    QStringList dataLines() const
    {
        QStringList out;
        for (int i = 0; i < views.data.count(); ++i)
            out << views.data.lineText(i);
        return out;
    }

    // Waits for reply code 65, the 0x41 in the test's received pattern. A failed assertion leaves
    // only this helper; the calling test goes on.
    void inventory()
    {
        r.rig.commands.requestInventory();
        ASSERT_EQ(r.rig.wait.waitReplyMatch(2.0, 65, 0), 0);
    }

    // Members are destroyed in reverse order, so the connection goes first, while the bus control
    // and the simulator still exist. Keep views after ini and broadcaster, and host after views,
    // since each is built from the ones before it.
    std::unique_ptr<Simulator> sim;
    ReplyRig r{0};
    CIniFile ini{testsupport::scratchDir() + QStringLiteral("/views-e2e.ini")};
    CSender broadcaster;
    TavroViews views{ini, broadcaster, testsupport::scratchDir()};
    ViewsReplyHost host{views};
    SimTcpConnection connection{r.rig.dc};
};

TEST_F(ViewsEndToEnd, InventoryReachesMonitorDataWindowAndCounter)
{
    ASSERT_EQ(r.rig.wait.versionAndWait(2.0), 0);
    // Drops the frames of the version exchange, so the text searched below starts with the
    // inventory.
    views.monitorBuffer.clear();
    inventory();

    const QString monitor = views.monitorBuffer.text();
    // The sent inventory command and the reader's tag-data reply, each on a
    // line of its own ending with the end byte.
    const QRegularExpression sent(
        QStringLiteral("<FD><3F><[0-9A-F]{2}><82>(<[0-9A-F]{2}>)*<FE>\r\n"));
    const QRegularExpression received(
        QStringLiteral("<FB><[0-9A-F]{2}><3F><41>(<[0-9A-F]{2}>)*<FE>\r\n"));
    const QRegularExpressionMatch command = sent.match(monitor);
    ASSERT_TRUE(command.hasMatch()) << monitor.toStdString();
    EXPECT_TRUE(received.match(monitor).hasMatch()) << monitor.toStdString();
    // The tooltip reads the sent frame back from the monitor text.
    const qsizetype codeAt = command.capturedStart() + 4 * 3 + 1;
    // Each byte takes four characters, two digits between braces. The fourth byte therefore starts
    // at 12, and the extra 1 lands on its first digit, the 8 of 82; likewise 5 is the first digit
    // of the second byte.
    EXPECT_EQ(utl::monitorByteInfoAt(monitor, codeAt), "cmd=inventory");
    EXPECT_EQ(utl::monitorByteInfoAt(monitor, command.capturedStart() + 5), "dst=3F");

    EXPECT_EQ(dataLines(),
              (QStringList{"E004010203040506 [ICODE SLI]", "E0040A0B0C0D0E0F [ICODE SLI]"}));
    EXPECT_EQ(views.bigCounter.readCounter, 2);
    EXPECT_EQ(views.data.countText(), "2 / 2");

    // A second inventory counts both tags again.
    inventory();
    EXPECT_EQ(dataLines(), (QStringList{"E004010203040506 [ICODE SLI] (2)",
                                        "E0040A0B0C0D0E0F [ICODE SLI] (2)"}));
    // The first figure counts distinct lines and stays at 2; the second counts reads, 2 tags over
    // 2 inventories making 4.
    EXPECT_EQ(views.data.countText(), "2 / 4");
}

} // namespace
