// The reader commands through the real bus control over TCP to the device
// simulator: what the simulator receives is checked byte for byte.

#include "OneReaderSim.h"
#include "ReaderRig.h"
#include "SimTcpConnection.h"
#include "Simulator.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kelvosim;

namespace {

constexpr int kReader = testsupport::kSimReaderAddress;

class ReaderEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LinkConfig link;
        link.name = QStringLiteral("tcp");
        link.kind = LinkKind::TcpServer;
        link.port = 0;
        sim = std::make_unique<Simulator>(testsupport::oneReaderConfig(link));
        QString error;
        ASSERT_TRUE(sim->start(&error)) << error.toStdString();

        // RF on: an acknowledgement without data.
        sim->device(0)->setHandler(129, [](SimDevice &, const SimCommand &c) {
            return std::optional<SimReply>(SimReply{c.cmd, 0, {}, {}});
        });

        // What the bus reply dispatcher does with every reply.
        QObject::connect(&rig.dc, &KelvoComm::MessageReceived, [this](int msg) {
            rig.state.noteBusReply(quint8(msg), quint8(rig.dc.rxERR()));
            if (msg == 2)
                rig.state.flags.versionReceived = true;
        });

        ASSERT_TRUE(connection.connect(*sim));
    }

    QStringList receivedFrames()
    {
        QStringList out;
        for (const RecordEntry &e : sim->recorder().frames(RecordEntry::Direction::Received))
            out << QString::fromLatin1(e.bytes.toHex(' '));
        return out;
    }

    std::unique_ptr<Simulator> sim;
    // The real clock: the simulator answers in real time.
    ReaderRig rig{0};
    SimTcpConnection connection{rig.dc};
};

TEST_F(ReaderEndToEnd, VersionRequestAndReaderCommandReachTheDeviceByteForByte)
{
    // No injected clock here: the waits run on the steady clock.
    rig.wait.setServices({.host = &rig.desk, .windows = &rig.desk});

    EXPECT_EQ(rig.wait.versionAndWait(2.0), 0);
    EXPECT_EQ(rig.dc.rxSRC(), kReader);
    EXPECT_EQ(rig.state.lastReply.command, 2);

    rig.commands.rfOn();
    EXPECT_EQ(rig.wait.waitReplyMatch(2.0, 129, 0), 0);

    EXPECT_EQ(receivedFrames(), (QStringList{"fd 3f 11 02 96 9f fe", "fd 3f 11 81 ff fc 58 fe"}));
    EXPECT_EQ(sim->device(0)->handledCount(2), 1);
    EXPECT_EQ(sim->device(0)->handledCount(129), 1);
}

} // namespace
