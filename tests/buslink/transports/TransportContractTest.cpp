// One contract for every transport of the bus control: the same checks run
// against the device simulator over TCP, UDP and a pseudo-terminal.

#include "TransportFixture.h"

#include "KelvoTestFrames.h"
#include "OneReaderSim.h"

#include "PtyLink.h"
#include "Simulator.h"
#include "W32Comms.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QSerialPort>
#include <QTimer>

#include <algorithm>
#include <memory>

using namespace kelvosim;

namespace {

constexpr int kDevice = 0x3F;
constexpr int kWaitMs = 3000;

// The frames one receive event decodes when each frame's handler takes
// `msPerFrame` on the receive clock: the event reads the clock every
// ReceiveClockFrames frames and stops at the first reading past its time.
constexpr int framesPerEvent(qint64 msPerFrame)
{
    const qint64 perReading = msPerFrame * KelvoComm::ReceiveClockFrames;
    return int((KelvoComm::ReceiveEventMs + perReading - 1) / perReading) *
           KelvoComm::ReceiveClockFrames;
}

// How a test reaches the simulator over one transport. Each trait names its
// link and opens and closes the connection the way the main window does.
struct TcpTransport
{
    static constexpr int Type = 2;
    static constexpr bool IsSerial = false;

    static LinkConfig link()
    {
        LinkConfig c;
        c.name = QStringLiteral("tcp");
        c.kind = LinkKind::TcpServer;
        c.port = 0;
        return c;
    }
    static bool open(BusRig &rig, SimLink &link)
    {
        rig.control.setRemoteHost(QStringLiteral("127.0.0.1"));
        rig.control.setRemotePort(link.port());
        rig.transports.WinsockConnect();
        const bool up = waitUntil([&] { return rig.control.connectionType() == 2; }, kWaitMs) ==
                        WaitResult::Satisfied;
        rig.host.open = up;
        return up;
    }
    static void close(BusRig &rig)
    {
        rig.transports.WinsockClose();
        rig.control.setConnectionType(0);
        rig.host.open = false;
    }
};

struct UdpTransport
{
    static constexpr int Type = 3;

    // The simulator sits on a second loopback address, so our local port can
    // equal the remote port.
    static LinkConfig link()
    {
        LinkConfig c;
        c.name = QStringLiteral("udp");
        c.kind = LinkKind::Udp;
        c.address = QStringLiteral("127.0.0.2");
        c.port = 0;
        return c;
    }
    static bool open(BusRig &rig, SimLink &link)
    {
        rig.tcpSettings.winsockRemoteHost = QStringLiteral("127.0.0.2");
        rig.tcpSettings.winsockRemotePort = link.port();
        rig.tcpSettings.winsockLocalIP = QStringLiteral("127.0.0.1");
        rig.control.setRemotePort(link.port());
        const bool up = rig.transports.WinsockInitUDP();
        rig.host.open = up;
        return up && rig.control.connectionType() == 3;
    }
    static void close(BusRig &rig)
    {
        rig.transports.WinsockClose();
        rig.control.setConnectionType(0);
        rig.host.open = false;
    }
};

struct PtyTransport
{
    static constexpr int Type = 1;
    static constexpr bool IsSerial = true;
    static constexpr int ComNumber = 47;

    static LinkConfig link()
    {
        LinkConfig c;
        c.name = QStringLiteral("pty");
        c.kind = LinkKind::Pty;
        c.baudRate = 9600;
        return c;
    }
    static bool open(BusRig &rig, SimLink &link)
    {
        rig.portMap.mapPort(ComNumber, link.endpoint());
        rig.control.setCommPort(ComNumber);
        rig.transports.setSettings(QStringLiteral("9600,n,8,1"));
        rig.transports.setPortOpen(true);
        rig.host.open = rig.transports.PortOpen();
        return rig.host.open && rig.control.connectionType() == 1;
    }
    static void close(BusRig &rig)
    {
        rig.transports.setPortOpen(false);
        rig.host.open = false;
    }
};

template <typename Transport>
class TransportContract : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sim = std::make_unique<Simulator>(testsupport::oneReaderConfig(Transport::link(), kDevice));
        QString error;
        ASSERT_TRUE(sim->start(&error)) << error.toStdString();
        rig.recordEvents();
    }

    void TearDown() override
    {
        rig.transports.setServerMode(false);
        Transport::close(rig);
    }

    SimLink &link() { return *sim->link(0); }
    bool open() { return Transport::open(rig, link()); }
    // Open, with the device's side of the connection known once it answered
    // a version request: `peer`, to which the test writes as the device.
    void openWithPeer(int &peer)
    {
        ASSERT_TRUE(open());
        ASSERT_TRUE(rig.sendVersionRequest(kDevice));
        ASSERT_EQ(waitUntil([&] { return !rig.events.messages.isEmpty(); }, kWaitMs),
                  WaitResult::Satisfied);
        ASSERT_FALSE(link().peers().empty());
        peer = link().peers().front();
    }
    // The bus control times its receive events on a clock the test steps.
    SteppingClock &useReceiveClock()
    {
        KelvoComm::Services services = rig.control.services();
        services.receiveClock = &receiveClock;
        rig.control.setServices(services);
        return receiveClock;
    }

    std::unique_ptr<Simulator> sim;
    SteppingClock receiveClock{0}; // outlives the control, which reads it
    BusRig rig;
};

using Transports = ::testing::Types<TcpTransport, UdpTransport, PtyTransport>;
class TransportNames
{
public:
    template <typename T>
    static std::string GetName(int)
    {
        if (std::is_same_v<T, TcpTransport>)
            return "Tcp";
        if (std::is_same_v<T, UdpTransport>)
            return "Udp";
        return "Pty";
    }
};
TYPED_TEST_SUITE(TransportContract, Transports, TransportNames);

// The same contract, for the transports that have a connection a peer can
// end, and for the serial port's own duties (timed writes, line rate).
template <typename Transport>
class ConnectedTransportContract : public TransportContract<Transport>
{};
using ConnectedTransports = ::testing::Types<TcpTransport, PtyTransport>;
TYPED_TEST_SUITE(ConnectedTransportContract, ConnectedTransports, TransportNames);

template <typename Transport>
class SerialTransportContract : public TransportContract<Transport>
{};
using SerialTransports = ::testing::Types<PtyTransport>;
TYPED_TEST_SUITE(SerialTransportContract, SerialTransports, TransportNames);

// The network transports, which take a burst of kilobytes at once.
template <typename Transport>
class NetworkTransportContract : public TransportContract<Transport>
{};
using NetworkTransports = ::testing::Types<TcpTransport, UdpTransport>;
TYPED_TEST_SUITE(NetworkTransportContract, NetworkTransports, TransportNames);

// A device that sends a thousand replies at once: they are decoded over
// many receive events, each bounded in time, so an event posted while they
// are handled runs after a few of them, not after all. Each handled frame
// posts such an event and notes how many frames came before it ran. The
// handlers take their time on the receive clock, so the share of an event
// does not depend on the machine's speed.
TYPED_TEST(NetworkTransportContract, AReceiveEventDecodesABoundedShareOfABurst)
{
    int peer = -1;
    ASSERT_NO_FATAL_FAILURE(this->openWithPeer(peer));

    constexpr int Burst = 1000;
    const QByteArray reply =
        testsupport::plainReply(2, QByteArray::fromHex("78563412262023010102"));
    SteppingClock &receiveClock = this->useReceiveClock();
    struct Case
    {
        const char *what;
        qint64 msPerFrame;
    };
    const Case cases[] = {{"quick handlers", 1}, {"slow handlers", 15}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int share = framesPerEvent(c.msPerFrame);
        int handled = 0;
        int most = 0;
        QObject probe;
        QObject::connect(&this->rig.control, &KelvoComm::MessageReceived, &probe, [&] {
            ++handled;
            receiveClock.advance(c.msPerFrame);
            QMetaObject::invokeMethod(
                &probe, [&, at = handled] { most = std::max(most, handled - at); },
                Qt::QueuedConnection);
        });
        this->link().write(peer, reply.repeated(Burst));
        ASSERT_EQ(waitUntil([&] { return handled >= Burst; }, 10 * kWaitMs), WaitResult::Satisfied)
            << handled;
        QCoreApplication::processEvents();
        EXPECT_EQ(handled, Burst);
        // A whole share in one event, and no more.
        EXPECT_EQ(most, share - 1);
    }
}

// A handler that waits for a further reply (a send-and-wait, a box raised
// from a reply, a started program whose traffic comes through the bridge)
// hears it, whether its own frame was decoded in the event that read the
// burst or in one of the events that decode what it left, while the link's
// input is held: the later case asserts the hold at the wait, so a burst the
// transport happened to read in two parts cannot pass it untested. From the
// 20th frame on each frame takes a whole event's time on the receive clock,
// so where the events end does not depend on the machine's speed.
TYPED_TEST(TransportContract, AHandlerThatWaitsHearsTheReplyWhicheverEventDecodedItsFrame)
{
    int peer = -1;
    ASSERT_NO_FATAL_FAILURE(this->openWithPeer(peer));

    constexpr int Burst = 200;
    constexpr int FirstTimedFrame = 20;
    constexpr int Further = 0x10; // the command of the awaited reply
    constexpr int WaitGuardMs = 1500;
    const QByteArray version =
        testsupport::plainReply(2, QByteArray::fromHex("78563412262023010102"));
    const QByteArray further = testsupport::plainReply(Further, QByteArray::fromHex("01"));
    SteppingClock &receiveClock = this->useReceiveClock();
    struct Case
    {
        const char *what;
        int waiter; // the frame whose handler waits
        bool inFirstEvent;
        bool heldAtWait; // the link's input held as the wait begins
    };
    const Case cases[] = {{"first event", 10, true, false}, {"later event", 100, false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        int handled = 0;
        bool furtherReceived = false;
        bool heardInTheWait = false;
        bool eventsRan = false; // an event ran since the first frame
        bool waiterInFirstEvent = false;
        bool linkHeldAtWait = false;
        QObject probe;
        QObject::connect(&this->rig.control, &KelvoComm::MessageReceived, &probe, [&](int msg) {
            if (msg == Further) {
                furtherReceived = true;
                return;
            }
            ++handled;
            if (handled == 1)
                QMetaObject::invokeMethod(
                    &probe, [&] { eventsRan = true; }, Qt::QueuedConnection);
            if (handled >= FirstTimedFrame)
                receiveClock.advance(KelvoComm::ReceiveEventMs);
            if (handled != c.waiter)
                return;
            waiterInFirstEvent = !eventsRan;
            linkHeldAtWait = this->rig.transports.inputHeld();
            QEventLoop wait;
            QObject::connect(&this->rig.control, &KelvoComm::MessageReceived, &wait, [&](int m) {
                if (m == Further)
                    wait.quit();
            });
            QTimer::singleShot(WaitGuardMs, &wait, &QEventLoop::quit);
            this->link().write(peer, further);
            wait.exec();
            heardInTheWait = furtherReceived;
        });
        this->link().write(peer, version.repeated(Burst));
        ASSERT_EQ(waitUntil([&] { return furtherReceived && handled >= Burst; }, 10 * kWaitMs),
                  WaitResult::Satisfied)
            << handled;
        EXPECT_EQ(waiterInFirstEvent, c.inFirstEvent);
        EXPECT_EQ(linkHeldAtWait, c.heldAtWait);
        EXPECT_TRUE(heardInTheWait);
        EXPECT_EQ(handled, Burst);
    }
}

TYPED_TEST(TransportContract, AVersionRequestGoesOutInOneWriteAndItsReplyIsDecoded)
{
    ASSERT_TRUE(this->open());
    EXPECT_EQ(this->rig.control.connectionType(), TypeParam::Type);

    ASSERT_TRUE(this->rig.sendVersionRequest(kDevice));
    ASSERT_EQ(waitUntil([&] { return !this->rig.events.messages.isEmpty(); }, kWaitMs),
              WaitResult::Satisfied);
    EXPECT_EQ(this->rig.events.messages.first(), 2);
    EXPECT_EQ(this->rig.control.rxSRC(), kDevice);
    EXPECT_GT(this->rig.control.rxMessageLen(), 0);
    // The frame left in one write; UDP reports no array writes.
    if (TypeParam::Type == 3) {
        EXPECT_TRUE(this->rig.events.bytesSent.isEmpty());
    } else {
        ASSERT_EQ(this->rig.events.bytesSent.size(), 1);
        EXPECT_EQ(this->rig.events.bytesSent.first().toHex(' '),
                  QByteArray("ff ff fd 3f 11 02 ") +
                      this->rig.control.wireBuffer().Value().mid(6, 2).toHex(' ') + " fe");
    }
    EXPECT_TRUE(this->rig.boxes.boxes.empty());
}

TYPED_TEST(TransportContract, NothingOpenLoopsTheOwnFrameBack)
{
    // Before the connection is made, and again after it is closed, a frame
    // comes back as a command of the own control.
    ASSERT_TRUE(this->rig.sendVersionRequest(kDevice));
    EXPECT_EQ(this->rig.events.commands, QList<int>{2});

    ASSERT_TRUE(this->open());
    TypeParam::close(this->rig);
    ASSERT_TRUE(this->rig.sendVersionRequest(kDevice));
    EXPECT_EQ(this->rig.events.commands, (QList<int>{2, 2}));
    EXPECT_TRUE(this->rig.events.messages.isEmpty());
}

TYPED_TEST(ConnectedTransportContract, APeerThatGoesAwayEndsTheConnection)
{
    ASSERT_TRUE(this->open());
    ASSERT_EQ(waitUntil([&] { return !this->link().peers().empty(); }, kWaitMs),
              WaitResult::Satisfied);
    this->link().closePeer(this->link().peers().front());
    ASSERT_EQ(waitUntil([&] { return this->rig.control.connectionType() == 0; }, kWaitMs),
              WaitResult::Satisfied);
    if (TypeParam::IsSerial) {
        // A pulled adapter: the port is closed and the loss reported.
        EXPECT_FALSE(this->rig.transports.PortOpen());
        EXPECT_EQ(this->rig.host.toggles, 1);
        ASSERT_EQ(this->rig.boxes.boxes.size(), 1u);
        EXPECT_EQ(this->rig.boxes.boxes[0].text,
                  QStringLiteral("Error 8020 (Error reading comm device)"));
        EXPECT_TRUE(this->rig.events.portStatus.isEmpty());
    } else {
        EXPECT_EQ(this->rig.events.portStatus, QList<int>{0});
        EXPECT_TRUE(this->rig.boxes.boxes.empty());
    }
}

TYPED_TEST(SerialTransportContract, AWriteThatBlocksTooLongClosesThePort)
{
    ASSERT_TRUE(this->open());
    KelvoComm::Services services = this->rig.control.services();
    services.clock = &this->rig.clock;
    this->rig.control.setServices(services);
    this->rig.transports.slowSerial.comTimeout = 500;
    this->rig.transports.slowSerial.writeDelayMs = 600;
    this->rig.transports.slowSerial.clock = &this->rig.clock;

    ASSERT_TRUE(this->rig.sendVersionRequest(kDevice));

    EXPECT_FALSE(this->rig.transports.PortOpen());
    EXPECT_EQ(this->rig.control.connectionType(), 0);
    EXPECT_EQ(this->rig.host.toggles, 1);
    EXPECT_TRUE(this->rig.events.bytesSent.isEmpty());
    ASSERT_EQ(this->rig.boxes.boxes.size(), 1u);
    const ShownBox &box = this->rig.boxes.boxes[0];
    EXPECT_EQ(box.text,
              QStringLiteral("Tavro was unable to send characters to the selected comport."));
    EXPECT_EQ(box.title,
              QStringLiteral("communication failure - COM%1").arg(PtyTransport::ComNumber));
    EXPECT_EQ(box.style, MsgBox::Critical);
}

TYPED_TEST(SerialTransportContract, HighBaudratesSetTheRateThroughThePortHandle)
{
    // The device answers only at 115200, so the reply proves the line rate.
    this->sim->device(0)->setBaudRate(115200);
    SerialLink &serial = this->rig.transports.serial();
    serial.highBaudrates = true;
    ASSERT_TRUE(this->open());

    this->rig.transports.setSettings(QStringLiteral("115200,n,8,1"));
    EXPECT_FALSE(this->rig.control.fehler());
    EXPECT_EQ(W32Comms::getBaudRate(serial.port()), 115200);
    EXPECT_EQ(this->link().lineBaudRate(), 115200);
    EXPECT_EQ(this->rig.transports.settings(), QStringLiteral("115200,n,8,1"));
    EXPECT_EQ(this->rig.transports.baudRate(), 115200);

    ASSERT_TRUE(this->rig.sendVersionRequest(kDevice));
    EXPECT_EQ(waitUntil([&] { return !this->rig.events.messages.isEmpty(); }, kWaitMs),
              WaitResult::Satisfied);
    EXPECT_TRUE(this->rig.boxes.boxes.empty());
}

} // namespace
