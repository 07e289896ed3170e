#include "CBusNode.h"
#include "CBusLink.h"
#include "CCommPort.h"
#include "CSearchNode.h"
#include "ComPortMap.h"
#include "FakePort.h"
#include "StelvaneSimRig.h"
#include "TestSupport.h"

#include "KelvoEncoder.h"

#include <QElapsedTimer>
#include <QFile>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

using namespace kelvosim;

namespace {

// The simulator on a pseudo-terminal, the port on COM9 in front of it, a link
// and a node at the device's address.
struct SimBusFixture : ::testing::Test
{
    StelvaneSimRig rig;
    std::unique_ptr<CCommPort> &port = rig.port;
    std::unique_ptr<SimThread> &sim = rig.sim;
    std::unique_ptr<CBusLink> link;

    void startWith(const std::vector<DeviceConfig> &devices)
    {
        ASSERT_TRUE(rig.beginWithPort(StelvaneSimRig::lineWith(devices)));
        ASSERT_TRUE(port->Open("COM9", 9600));
        ASSERT_TRUE(port->Start());
        port->StartLog(testsupport::scratchDir() + "/sim.log");
        link = std::make_unique<CBusLink>(port.get(), nullptr, &rig.clock);
    }
    void TearDown() override
    {
        link.reset();
        port->StopLog();
        if (qEnvironmentVariableIsSet("SHOW_LOG")) {
            QFile f(testsupport::scratchDir() + "/sim.log");
            f.open(QIODevice::ReadOnly);
            printf("%s\n", f.readAll().constData());
        }
        rig.end();
    }
};

TEST_F(SimBusFixture, IdentifyReadsTheIdentity)
{
    startWith({stelvaneDevice(0x21, "dev")});
    CBusNode node(link.get(), 0);
    EXPECT_EQ(node.IdentifyRetry(500, 3), CBusNode::Application);
    EXPECT_EQ(node.Address(), 0x21) << "the responder becomes the address";
    EXPECT_EQ(node.serialNumber(), 0x00ABCDEFu + 0x21);
    EXPECT_EQ(node.deviceType(), 0x2046);
    EXPECT_EQ(node.applicationVersion(), 0x0215);
    EXPECT_EQ(node.updaterVersion(), 0x0103);
    EXPECT_EQ(node.GetDescription(), "21@COM9 / 9600 Bd");

    CBusNode other(link.get(), 0x22);
    EXPECT_EQ(other.IdentifyRetry(200, 1), CBusNode::Unknown);
}

TEST_F(SimBusFixture, ChangeAddressAnswersFromTheNewAddress)
{
    startWith({stelvaneDevice(0x21, "dev")});
    CBusNode node(link.get(), 0x21);
    ASSERT_EQ(node.IdentifyRetry(500, 2), CBusNode::Application);
    EXPECT_EQ(node.ChangeAddress(0x35), 0x35);
    EXPECT_EQ(node.LastResult(), CBusNodeBase::OtherAddress) << "counted as 4 first";
    EXPECT_EQ(node.Address(), 0x35);
    CBusNode moved(link.get(), 0x35);
    EXPECT_EQ(moved.IdentifyRetry(500, 2), CBusNode::Application);
}

TEST_F(SimBusFixture, ChangeBaudIsVerifiedAtTheNewRate)
{
    startWith({stelvaneDevice(0x21, "dev")});
    CBusNode node(link.get(), 0x21);
    ASSERT_EQ(node.IdentifyRetry(500, 2), CBusNode::Application);
    EXPECT_FALSE(node.ChangeBaudRate(14400));
    EXPECT_EQ(port->GetBaudRate(), 9600u);
    ASSERT_TRUE(node.ChangeBaudRate(38400));
    EXPECT_EQ(port->GetBaudRate(), 38400u);
    EXPECT_EQ(sim->sim()->link(0)->lineBaudRate(), 38400);
    EXPECT_EQ(node.IdentifyRetry(500, 2), CBusNode::Application)
        << "the device answers at the new rate";
}

TEST_F(SimBusFixture, RefusedBaudChangeKeepsTheRate)
{
    DeviceConfig refusing = stelvaneDevice(0x21, "dev");
    refusing.baudChange = BaudChange::Refuse;
    startWith({refusing});
    CBusNode node(link.get(), 0x21);
    EXPECT_FALSE(node.ChangeBaudRate(115200));
    EXPECT_EQ(port->GetBaudRate(), 9600u);
}

TEST_F(SimBusFixture, RoutedIdentifyThroughARouter)
{
    DeviceConfig router = stelvaneDevice(0x30, "router");
    router.router = true;
    router.routedDevices.push_back(stelvaneDevice(0x21, "inner"));
    startWith({router});
    CSearchNode via(link.get(), 0x30);
    CBusNode inner(&via, 0x21);
    EXPECT_EQ(inner.IdentifyRetry(800, 2), CBusNode::Application);
    EXPECT_EQ(inner.serialNumber(), 0x00ABCDEFu + 0x21);
    EXPECT_EQ(inner.GetAddressText(), "21@30@COM9");
    // The node next to the link: the router for the routed device, the
    // router itself for the router.
    EXPECT_EQ(&inner.InnermostNode(), &via);
    EXPECT_EQ(&via.InnermostNode(), &via);
}

TEST_F(SimBusFixture, BootLoaderIsCaughtAfterAReset)
{
    startWith({stelvaneDevice(0x21, "dev")});
    CBusNode node(link.get(), 0x21);
    ASSERT_EQ(node.IdentifyRetry(500, 2), CBusNode::Application);
    node.Reset(100);
    EXPECT_EQ(node.ConnectBootLoader(3000), CBusNode::BootLoaderRuns);
    EXPECT_EQ(node.kind(), CBusNode::BootLoaderRuns);
    EXPECT_TRUE(node.LeaveBootLoader());
}

// A simulator thread that a loaded machine keeps from running costs the
// waits for its answers no time: held for a real 300 ms (three times the
// identify window's real time at the rig's speed) where it wakes for the
// received command, or where its delayed answer falls due, the device still
// answers in its window. The same hold against a clock that runs on
// regardless (the rig's clock once did) ends the window first, which shows
// that the hold does starve the simulator: there the thread is held until
// the node has given up, not for a fixed time.
TEST(StarvedSimulator, AnswersStillArriveInTheirWindow)
{
    using Wake = SharedTime::Wake;
    constexpr auto Hold = std::chrono::milliseconds(300);
    constexpr quint32 WindowMs = 500;
    struct Case
    {
        const char *what;
        bool shared;
        Wake where;
        int delayMs;
        int kind;
    };
    const Case cases[] = {
        {"held before it reads the command", true, Wake::Input, 0, CBusNode::Application},
        {"held before its delayed answer", true, Wake::TimedAction, 100, CBusNode::Application},
        {"free-running clock, held before it reads", false, Wake::Input, 0, CBusNode::Unknown},
        {"free-running clock, held before its answer", false, Wake::TimedAction, 100,
         CBusNode::Unknown},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StelvaneSimRig rig;
        DeviceConfig device = stelvaneDevice(0x21);
        device.faults.delayMs = c.delayMs;
        ASSERT_TRUE(rig.begin(StelvaneSimRig::lineWith({device})));
        ScaledBusClock freeRunning(StelvaneSimRig::Scale, StelvaneSimRig::MinWaitMs);
        BusClock *clock = c.shared ? static_cast<BusClock *>(&rig.clock) : &freeRunning;
        CCommPort::Options o;
        o.comPorts = rig.map.get();
        o.clock = clock;
        o.settleDelayMs = 1;
        rig.port = std::make_unique<CCommPort>(std::move(o));
        ASSERT_TRUE(rig.port->Open("COM9", 9600));
        ASSERT_TRUE(rig.port->Start());
        CBusLink link(rig.port.get(), nullptr, clock);
        CBusNode node(&link, 0x21);
        std::atomic<int> holds{0};
        // The free-running clock's hold ends once the node gave up.
        std::mutex releaseMutex;
        std::condition_variable releaseSignal;
        bool released = false;
        rig.time.setStall([&, where = c.where, shared = c.shared, Hold](Wake at) {
            if (at != where || holds.fetch_add(1) != 0)
                return;
            if (shared) {
                std::this_thread::sleep_for(Hold);
                return;
            }
            std::unique_lock lock(releaseMutex);
            releaseSignal.wait_for(lock, std::chrono::seconds(30), [&] { return released; });
        });
        QElapsedTimer real;
        real.start();
        EXPECT_EQ(node.IdentifyRetry(WindowMs, 1), c.kind);
        if (c.shared) {
            // The answer came after the hold, in a window of a fifth of it.
            EXPECT_GE(holds.load(), 1);
            EXPECT_GE(real.elapsed(), qint64(Hold.count()));
        } else {
            std::lock_guard lock(releaseMutex);
            released = true;
            releaseSignal.notify_all();
        }
        // The simulator's thread ends (after its hold) before the hook goes.
        rig.end();
    }
}

// Reply checks on scripted frames.
struct NodeFixture : ::testing::Test
{
    FakeClock clock;
    FakePort port{clock};
    CBusLink link{&port, nullptr, &clock};

    void reply(const char *hexBody)
    {
        port.onWrite = [this, body = QByteArray::fromHex(hexBody)](const QByteArray &) {
            port.incoming = KelvoEncoder::encodeBody(body);
        };
    }
};

TEST_F(NodeFixture, IdentifyStatusGivesTheKind)
{
    struct Case
    {
        const char *body;
        int kind;
    };
    const Case cases[] = {
        {"fb1121 02 05 01000000 4620 0102 0304 0506", CBusNode::Application},
        {"fb1121 02 34 01000000 4620 0102 0304 0506", CBusNode::BootLoaderRuns},
        {"fb1121 02 2f 01000000 4620", CBusNode::BootLoaderNoApplication},
        {"fb1121 03 00 01000000 4620", CBusNode::Unknown}, // another command echoed
        {"fb1121 02 2b", CBusNode::Unknown},               // refused
        {"fd1121 02", CBusNode::Unknown},                  // a command frame
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        CBusNode node(&link, 0x21);
        reply(c.body);
        EXPECT_EQ(node.IdentifyRetry(100, 1), c.kind);
    }
}

TEST_F(NodeFixture, BaudCommandBytesAndAMissingAnswer)
{
    CBusNode node(&link, 0x21);
    port.frames.clear();
    // No answer at all: tried at the new rate twice, then back to the old.
    EXPECT_FALSE(node.ChangeBaudRate(115200));
    ASSERT_EQ(port.frames.size(), 3u);
    EXPECT_EQ(port.frames[0].mid(2, 6).toHex(), "fd21110a030c");
    EXPECT_EQ(port.baudRate, 9600u);

    CBusNode group(&link, 0x20);
    EXPECT_TRUE(group.WaitIfAddressed(100)) << "a group address awaits nothing";
}

TEST_F(NodeFixture, ChangeCounterAndWrongResponder)
{
    CBusNode node(&link, 0x21);
    reply("fb1122 02 00 01000000 4620");
    EXPECT_EQ(node.IdentifyRetry(100, 1), CBusNode::Unknown);
    EXPECT_EQ(node.LastResult(), CBusNodeBase::OtherAddress);
    reply("fb1121 02 07 01000000 4620");
    EXPECT_EQ(node.IdentifyRetry(100, 1), CBusNode::Application);
    EXPECT_EQ(node.ChangeCounter(), 7);
}

} // namespace

#include "CBootNode.h"

namespace {

TEST(CBootNode, ExpectedReplyWords)
{
    const quint8 a[] = {0x3F, 0x05, 0x10, 0x00};
    const quint8 b[] = {0x3F, 0x01};
    const quint8 c[] = {0x21, 0x05, 0x10, 0x00};
    EXPECT_EQ(CBootNode::ExpectedReplyWord(a, 4), 0x0011);
    EXPECT_EQ(CBootNode::ExpectedReplyWord(b, 2), 0x0000);
    EXPECT_EQ(CBootNode::ExpectedReplyWord(c, 4), 0x0001);
}

TEST_F(NodeFixture, UpdateRecordRetriesUntilTheWordFits)
{
    CBootNode node(&link, 0x21);
    int sends = 0;
    port.onWrite = [&](const QByteArray &) {
        ++sends;
        // First a reply with the wrong word, then the right one.
        port.incoming = KelvoEncoder::encodeBody(
            QByteArray::fromHex(sends == 1 ? "fb11213f340500" : "fb11213f341100"));
    };
    const quint8 record[] = {0x3F, 0x05, 0x10, 0x00, 0xAA};
    quint16 word = 0;
    EXPECT_EQ(node.SendUpdateRecord(record, 5, &word, 3), 0x34);
    EXPECT_EQ(word, 0x0011);
    EXPECT_EQ(sends, 2);
}

} // namespace
