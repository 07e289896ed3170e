// The user commands through the real bus control over TCP to the device
// simulator: frames checked byte for byte from the simulator's recording.

#include "KelvoScheduleHost.h"
#include "OneReaderSim.h"
#include "QtUserScheduleTimer.h"
#include "ReaderRig.h"
#include "RoutingPanelModel.h"
#include "SimTcpConnection.h"
#include "Simulator.h"
#include "UserScheduler.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kelvosim;

namespace {

// Puts the whole send path under test: scheduler, bus control, TCP and a simulator that records
// the frames. The tests that need a scheduler make it themselves, so it is null until then.
class UserCommandsSim : public ::testing::Test
{
protected:
    // Port 0 lets the system pick a free port, and the connection takes the simulator itself to
    // find it. A fatal failure here makes gtest skip the test body.
    void SetUp() override
    {
        LinkConfig link;
        link.name = QStringLiteral("tcp");
        link.kind = LinkKind::TcpServer;
        link.port = 0;
        sim = std::make_unique<Simulator>(testsupport::oneReaderConfig(link));
        QString error;
        ASSERT_TRUE(sim->start(&error)) << error.toStdString();
        ASSERT_TRUE(connection.connect(*sim));
    }

    std::vector<RecordEntry> frames(RecordEntry::Direction d)
    {
        std::vector<RecordEntry> out;
        for (const RecordEntry &e : sim->recorder().frames(d))
            out.push_back(e);
        return out;
    }

    std::unique_ptr<Simulator> sim;
    ReaderRig rig{0};
    SimTcpConnection connection{rig.dc};
    KelvoScheduleHost host{rig.dc, {}};
    std::unique_ptr<UserScheduler> scheduler;
    // The callback looks up scheduler at each tick, so the timer can be built first; it must not
    // be started while scheduler is still null.
    QtUserScheduleTimer timer{[this] { scheduler->userTimerTick(); }};
};

TEST_F(UserCommandsSim, ButtonFrameArrivesExactlyAndWithoutRouting)
{
    scheduler = std::make_unique<UserScheduler>(host, timer);
    rig.state.routing.routingEnabled = true; // the scheduler bypasses routing
    rig.state.routing.remoteAddress = 0x21;
    // Loading sends the first entry at once, with no timer tick. Four bytes become seven on the
    // wire: 96 9f and the closing fe are added after the scheduler.
    scheduler->loadUserTimer(QStringLiteral("FD3F1102"), 0);
    ASSERT_EQ(waitUntil([&] { return frames(RecordEntry::Direction::Received).size() >= 1; }, 3000),
              WaitResult::Satisfied);
    EXPECT_EQ(QString::fromLatin1(frames(RecordEntry::Direction::Received)[0].bytes.toHex(' ')),
              QStringLiteral("fd 3f 11 02 96 9f fe"));
}

// One command sent in three panel states. With routing checked the fourth byte turns from 02 to 32
// and the selected address 21 follows; the other two frames are alike.
TEST_F(UserCommandsSim, RoutingElementOnlyWhileRoutingIsOn)
{
    RoutingPanelModel panel(rig.state.routing, true);
    panel.switchRouterPanel(true);
    panel.selectAddress(0x21);
    rig.sender.sendBusCommand(2, {});
    panel.setRoutingChecked(true);
    rig.sender.sendBusCommand(2, {});
    panel.switchRouterPanel(false);
    rig.sender.sendBusCommand(2, {});
    ASSERT_EQ(waitUntil([&] { return frames(RecordEntry::Direction::Received).size() >= 3; }, 3000),
              WaitResult::Satisfied);
    const auto got = frames(RecordEntry::Direction::Received);
    auto head = [&](size_t i) { return got[i].frame.left(5).toHex(' '); };
    EXPECT_EQ(head(0), QByteArray("fd 3f 11 02 96"));
    EXPECT_EQ(head(1), QByteArray("fd 3f 11 32 21"));
    EXPECT_EQ(head(2), QByteArray("fd 3f 11 02 96"));
}

// Repeat count 0 keeps the list running. At 2000 ms only three frames (0, 2000 and 4000 ms) would
// fit in the 5 s wait, so six prove that the replies drive the sends.
TEST_F(UserCommandsSim, StressTestSendsAboutTenMsAfterEachReply)
{
    scheduler = std::make_unique<UserScheduler>(host, timer);
    scheduler->stressTest = true;
    QObject::connect(&rig.dc, &KelvoComm::MessageReceived,
                     [this](int) { scheduler->replyReceived(); });
    // Without the stress test the next send would be 2 s away.
    scheduler->loadUserTimer(QStringLiteral("FD3F1102,0,2000"), 0);
    ASSERT_EQ(waitUntil([&] { return frames(RecordEntry::Direction::Received).size() >= 6; }, 5000),
              WaitResult::Satisfied);
    scheduler->stop();
    const auto received = frames(RecordEntry::Direction::Received);
    const auto sent = frames(RecordEntry::Direction::Sent);
    // Five replies are enough: the sixth request may be recorded before its own reply is.
    ASSERT_GE(sent.size(), 5u);
    // Each next request follows the reply before it by StressInterval, far
    // sooner than the entry's interval: compare gaps with the interval.
    for (size_t i = 1; i < 6 && i <= sent.size(); ++i) {
        const double gap = received[i].timeMs() - sent[i - 1].timeMs();
        EXPECT_GE(gap, 0.5 * UserScheduler::defaultStressIntervalMs) << i;
        EXPECT_LT(gap / 2000.0, 0.25) << i;
    }
}

} // namespace
