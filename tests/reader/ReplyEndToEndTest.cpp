// The reply handlers behind the real bus control over TCP to the device
// simulator: what the simulated reader answers reaches the identity, the
// version line and the windows' interfaces.

#include "OneReaderSim.h"
#include "ReplyRig.h"
#include "SimTcpConnection.h"
#include "Simulator.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kelvosim;

namespace {

constexpr int kReader = testsupport::kSimReaderAddress;

// Each test calls start() first, since the simulator does not exist before that. The members are
// destroyed in reverse order: the connection goes before the rig whose bus control it refers to,
// and the simulator goes last.
class ReplyEndToEnd : public ::testing::Test
{
protected:
    // The ASSERT macros need a void method, and a failing one leaves start() rather than the
    // calling test.
    void start(const DeviceConfig &reader)
    {
        SimConfig config;
        config.devices.push_back(reader);
        LinkConfig link;
        link.name = QStringLiteral("tcp");
        link.kind = LinkKind::TcpServer;
        // Port 0 lets the system choose a free port, so parallel runs do not collide.
        link.port = 0;
        config.links.push_back(link);
        sim = std::make_unique<Simulator>(config);
        QString error;
        ASSERT_TRUE(sim->start(&error)) << error.toStdString();

        // The handlers are attached before the link opens, so the first reply already finds them.
        r.dispatcher.attach(r.rig.dc);
        // No injected clock: the simulator answers in real time.
        r.rig.wait.setServices({.host = &r.rig.desk, .windows = &r.rig.desk});

        ASSERT_TRUE(connection.connect(*sim));
    }

    static DeviceConfig reader(quint16 type)
    {
        DeviceConfig d;
        d.name = QStringLiteral("reader");
        d.address = kReader;
        d.deviceType = type;
        return d;
    }

    std::unique_ptr<Simulator> sim;
    ReplyRig r{0};
    SimTcpConnection connection{r.rig.dc};
};

TEST_F(ReplyEndToEnd, VersionReplyFillsTheIdentityAndTheVersionLine)
{
    start(reader(0x2026));
    EXPECT_EQ(r.rig.wait.versionAndWait(2.0), 0);
    EXPECT_EQ(r.rig.state.identity.deviceType, 0x2026);
    EXPECT_EQ(r.rig.state.identity.serialNumberDec, "305419896");
    // The label carries the last five digits of the decimal serial number: 305419896 gives #19896.
    EXPECT_EQ(r.host.label, "2026-V01.23-02.01 [#19896] MOX210");
    EXPECT_TRUE(r.host.calls.contains("broadcast 3"));
}

TEST_F(ReplyEndToEnd, Gen2ReaderShowsItsRegion)
{
    DeviceConfig d = reader(0x20D5);
    d.family = ReaderFamily::Uhf;
    d.regionCode = 1;
    start(d);
    EXPECT_EQ(r.rig.wait.versionAndWait(2.0), 0);
    // The fake host just logs the timer request, so no tick would come by itself; the test makes
    // the call in its place. The region is checked straight afterwards, so queryRegionCode() has
    // to have the answer when it returns.
    ASSERT_TRUE(r.host.calls.contains("regionTimer"));
    // The one-shot timer's tick.
    r.version.queryRegionCode();
    EXPECT_EQ(r.rig.state.identity.regionCode, 1);
    EXPECT_EQ(r.host.label, "20D5-01.23 [#19896] JOM250  /  YEQ25 (USA)");
}

TEST_F(ReplyEndToEnd, InventoryYieldsTheDataWindowLines)
{
    DeviceConfig d = reader(0x2026);
    TagConfig a;
    a.name = QStringLiteral("a");
    a.type = 4;
    a.uid = QByteArray::fromHex("E004010203040506");
    a.memory = QByteArray::fromHex("11223344");
    // The second tag keeps the type and memory of the first and adds signal bytes: 32 03 in hex
    // appears as {50/3} in the expected line.
    TagConfig b = a;
    b.name = QStringLiteral("b");
    b.uid = QByteArray::fromHex("E0040A0B0C0D0E0F");
    b.rssi = QByteArray::fromHex("3203");
    d.tags = {a, b};
    start(d);
    // Without this the fake parser would take the tag data and no serial lines would reach the
    // host.
    r.useTagReplies();
    ASSERT_EQ(r.rig.wait.versionAndWait(2.0), 0);
    r.host.calls.clear();

    r.rig.commands.requestInventory();
    // 65 is 0x41, the command that appears as (41) in the status text below; 0 asks for a reply
    // without error.
    ASSERT_EQ(r.rig.wait.waitReplyMatch(2.0, 65, 0), 0);
    EXPECT_EQ(r.host.calls.filter(QRegularExpression("^(serial|data)")),
              (QStringList{"serial 4 E004010203040506", "serial 4 E0040A0B0C0D0E0F{50/3}"}));
    EXPECT_EQ(r.rig.desk.calls.filter("tag data"),
              QStringList{"showAck 'tag data received (41)' -1"});
}

} // namespace
