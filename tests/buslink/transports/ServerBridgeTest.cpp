// The TCP server bridge: one client at a time reaches the bus through the
// control's transport.

#include "TransportFixture.h"

#include "KelvoTestFrames.h"
#include "OneReaderSim.h"

#include "KelvoDecoder.h"
#include "KelvoEncoder.h"
#include "Simulator.h"
#include "TestSupport.h"
#include "WaitUntil.h"
#include "modWinsock.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

using namespace kelvosim;

namespace {

constexpr int kDevice = 0x3F;
constexpr int kWaitMs = 3000;

using testsupport::versionRequest;

// Frames a client finds in what it received.
int framesIn(const QByteArray &bytes)
{
    // A new decoder reads the whole buffer on every call, so a frame that arrived in pieces counts
    // once its last byte is in, and the result is the total in the buffer, not the number of new
    // frames.
    KelvoDecoder decoder;
    int frames = 0;
    decoder.feed(bytes, [&](QByteArrayView) { ++frames; });
    return frames;
}

// Two TCP connections are in play: the control's own link to the simulated device, made in SetUp,
// and the port on which the bridge takes clients. SetUp only chooses the second; each test
// switches server mode on itself, so it can first change the port, the address or the link.
class ServerBridgeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LinkConfig tcp;
        tcp.name = QStringLiteral("tcp");
        // Port 0 lets the system pick a free port. The real number exists only once the simulator
        // has started, so it is read back from the link below.
        tcp.port = 0;
        sim = std::make_unique<Simulator>(testsupport::oneReaderConfig(tcp, kDevice));
        QString error;
        ASSERT_TRUE(sim->start(&error)) << error.toStdString();

        rig.recordEvents();
        rig.control.setRemoteHost(QStringLiteral("127.0.0.1"));
        rig.control.setRemotePort(sim->link(0)->port());
        rig.transports.WinsockConnect();
        // Connection type 2 is the sign that the TCP link is up. If it never comes, the fatal
        // assertion keeps the test body from running, but TearDown still runs.
        ASSERT_EQ(waitUntil([&] { return rig.control.connectionType() == 2; }, kWaitMs),
                  WaitResult::Satisfied);
        // The host's open flag is set by hand, after the link is up. A test that wants nothing
        // open must clear it together with the connection type.
        rig.host.open = true;

        port = testsupport::unusedPort();
        // The port has to be in place before server mode is switched on. The copy in the fixture
        // is what clients connect to and what the expected captions contain.
        rig.control.setLocalPort(port);
    }

    void TearDown() override
    {
        rig.transports.setServerMode(false);
        rig.transports.WinsockClose();
    }

    // Waits for the client's side only. The system can complete a connection before the bridge has
    // taken it, so tests that depend on the bridge serving the client also wait for hasClient().
    // The check is an EXPECT because a fatal assertion cannot be used in a function that returns a
    // value.
    std::unique_ptr<QTcpSocket> connectClient()
    {
        auto client = std::make_unique<QTcpSocket>();
        client->connectToHost(QHostAddress::LocalHost, port);
        EXPECT_EQ(
            waitUntil([&] { return client->state() == QAbstractSocket::ConnectedState; }, kWaitMs),
            WaitResult::Satisfied);
        return client;
    }

    // The caller owns the buffer and it grows with each poll, so bytes of a half-received frame
    // are kept for the next look. The count is the total expected in the buffer, including frames
    // from earlier calls.
    bool waitForFrames(QTcpSocket &client, QByteArray &received, int count)
    {
        return waitUntil(
                   [&] {
                       received += client.readAll();
                       return framesIn(received) >= count;
                   },
                   kWaitMs) == WaitResult::Satisfied;
    }

    // Members are destroyed in reverse order, so the rig with its control goes before the
    // simulator it is connected to.
    std::unique_ptr<Simulator> sim;
    BusRig rig;
    quint16 port = 0;
};

TEST_F(ServerBridgeTest, AClientReachesTheDeviceWhileTheControlDecodesTheReply)
{
    rig.transports.setServerMode(true);
    ASSERT_EQ(rig.transports.bridge().serverState(), modWinsock::Listening);
    auto client = connectClient();
    ASSERT_EQ(waitUntil([&] { return rig.transports.bridge().hasClient(); }, kWaitMs),
              WaitResult::Satisfied);

    client->write(versionRequest(kDevice));
    QByteArray received;
    ASSERT_TRUE(waitForFrames(*client, received, 1));
    // The bytes pass unchanged both ways: the reply as the device sent it.
    const auto sent = sim->recorder().frames(RecordEntry::Direction::Sent);
    ASSERT_EQ(sent.size(), 1u);
    // Bytes may precede the reply in what the client received, but nothing may follow it.
    EXPECT_TRUE(received.endsWith(sent.front().bytes));
    // The client having its bytes does not prove that the control has raised its event, so this is
    // waited for separately.
    ASSERT_EQ(waitUntil([&] { return !rig.events.messages.isEmpty(); }, kWaitMs),
              WaitResult::Satisfied);
    EXPECT_EQ(rig.events.messages.first(), 2);
    EXPECT_EQ(rig.control.rxSRC(), kDevice);
    // The client's frame went out as it came: one write, a stop byte in it.
    EXPECT_EQ(rig.events.bytesSent, QList<QByteArray>{versionRequest(kDevice)});
    EXPECT_EQ(rig.host.uhrStarts, 1);

    // A tick by hand brings the caption up to date without waiting for the timer.
    rig.transports.bridge().timerServerTick();
    EXPECT_EQ(rig.host.captions.last(),
              QStringLiteral("Tavro-TCP(%1/127.0.0.1):(7)Connected [127.0.0.1]").arg(port));
    EXPECT_TRUE(rig.boxes.boxes.empty());
}

TEST_F(ServerBridgeTest, ASecondClientIsClosedAtOnceAndNothingItSentReachesTheBus)
{
    rig.transports.setServerMode(true);
    auto first = connectClient();
    ASSERT_EQ(waitUntil([&] { return rig.transports.bridge().hasClient(); }, kWaitMs),
              WaitResult::Satisfied);
    // The second connection is closed by the bridge; what it sent is never
    // read, neither now nor once the first client has gone.
    auto second = connectClient();
    second->write(versionRequest(kDevice));
    // Flushing hands the bytes to the system now rather than at a later pass of the event loop, so
    // they are under way while the bridge closes the connection.
    second->flush();
    EXPECT_EQ(
        waitUntil([&] { return second->state() == QAbstractSocket::UnconnectedState; }, kWaitMs),
        WaitResult::Satisfied);
    EXPECT_TRUE(rig.events.bytesSent.isEmpty());

    first->disconnectFromHost();
    ASSERT_EQ(waitUntil([&] { return !rig.transports.bridge().hasClient(); }, kWaitMs),
              WaitResult::Satisfied);
    // There is no event to wait for when nothing should happen, so a fixed pause gives a stray
    // frame time to show up.
    waitFor(200);
    EXPECT_TRUE(rig.events.bytesSent.isEmpty());
    EXPECT_TRUE(sim->recorder().frames(RecordEntry::Direction::Received).empty());
    // The first client's going showed "closing", then the bridge listened
    // again.
    EXPECT_TRUE(
        rig.host.captions.contains(QStringLiteral("Tavro-TCP(%1/127.0.0.1):(8)Closing").arg(port)));
    EXPECT_EQ(rig.transports.bridge().serverState(), modWinsock::Listening);
    // The timer may or may not have ticked during the pause. That is why the closing caption is
    // looked for in the whole list, and why this tick makes the listening caption the last one in
    // either case.
    rig.transports.bridge().timerServerTick();
    EXPECT_EQ(rig.host.captions.last(),
              QStringLiteral("Tavro-TCP(%1/127.0.0.1):(2)Listening").arg(port));

    // A client that comes now is served.
    auto third = connectClient();
    ASSERT_EQ(waitUntil([&] { return rig.transports.bridge().hasClient(); }, kWaitMs),
              WaitResult::Satisfied);
    third->write(versionRequest(kDevice));
    QByteArray received;
    ASSERT_TRUE(waitForFrames(*third, received, 1));
    // A frame left over from the second client would make this two.
    EXPECT_EQ(rig.events.bytesSent.size(), 1);
}

TEST_F(ServerBridgeTest, TheControlsServerModeSwitchesTheBridge)
{
    // Code that holds only the bus control switches the bridge through it.
    rig.control.setServerMode(true);
    EXPECT_TRUE(rig.control.ServerMode());
    EXPECT_EQ(rig.transports.bridge().serverState(), modWinsock::Listening);
    EXPECT_EQ(rig.transports.bridge().listeningPort(), port);
    EXPECT_TRUE(rig.transports.bridge().TimerServer().isActive());
    auto client = connectClient();
    EXPECT_EQ(waitUntil([&] { return rig.transports.bridge().hasClient(); }, kWaitMs),
              WaitResult::Satisfied);
    rig.control.setServerMode(false);
    EXPECT_FALSE(rig.control.ServerMode());
    EXPECT_EQ(rig.transports.bridge().listeningPort(), 0);
    EXPECT_EQ(rig.host.captions.last(), QString());
}

TEST_F(ServerBridgeTest, TheServerTimerShowsEachNewStateOnce)
{
    rig.transports.setServerMode(true);
    QTimer &timer = rig.transports.bridge().TimerServer();
    EXPECT_EQ(timer.interval(), 500);
    ASSERT_TRUE(timer.isActive());
    // The same timer, ticking faster: the test counts its ticks instead of
    // waiting out half seconds.
    timer.start(1);
    int ticks = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    const QString listening = QStringLiteral("Tavro-TCP(%1/127.0.0.1):(2)Listening").arg(port);
    const QString connected =
        QStringLiteral("Tavro-TCP(%1/127.0.0.1):(7)Connected [127.0.0.1]").arg(port);
    ASSERT_EQ(waitUntil([&] { return !rig.host.captions.isEmpty(); }, kWaitMs),
              WaitResult::Satisfied);
    // Comparing the whole list also catches a repeat: several fast ticks may have passed by now,
    // yet there is one entry.
    EXPECT_EQ(rig.host.captions, QStringList{listening});

    auto client = connectClient();
    ASSERT_EQ(waitUntil([&] { return rig.host.captions.size() > 1; }, kWaitMs),
              WaitResult::Satisfied);
    // A state that does not change is not shown again, however often the
    // timer looks.
    const int seen = ticks;
    // With 40 ticks seen, for example, this waits for the 45th, so the timer has looked at the
    // unchanged state at least five more times.
    ASSERT_EQ(waitUntil([&] { return ticks >= seen + 5; }, kWaitMs), WaitResult::Satisfied);
    EXPECT_EQ(rig.host.captions, (QStringList{listening, connected}));
}

TEST_F(ServerBridgeTest, AClientThatComesAndGoesBetweenTwoTicksLeavesTheListeningCaption)
{
    rig.transports.setServerMode(true);
    // With the timer running, a tick could fall between the client's coming and going and show the
    // connected caption.
    rig.transports.bridge().TimerServer().stop(); // ticks by hand
    rig.transports.bridge().timerServerTick();
    const QString listening = QStringLiteral("Tavro-TCP(%1/127.0.0.1):(2)Listening").arg(port);
    ASSERT_EQ(rig.host.captions.last(), listening);

    auto client = connectClient();
    ASSERT_EQ(waitUntil([&] { return rig.transports.bridge().hasClient(); }, kWaitMs),
              WaitResult::Satisfied);
    client->disconnectFromHost();
    ASSERT_EQ(waitUntil([&] { return !rig.transports.bridge().hasClient(); }, kWaitMs),
              WaitResult::Satisfied);
    EXPECT_EQ(rig.host.captions.last(),
              QStringLiteral("Tavro-TCP(%1/127.0.0.1):(8)Closing").arg(port));
    // This tick finds the same state as the one before the client came, yet it must still replace
    // the closing caption. Comparing only with the state of the previous tick would leave
    // "Closing" standing.
    rig.transports.bridge().timerServerTick();
    EXPECT_EQ(rig.host.captions.last(), listening);
}

TEST_F(ServerBridgeTest, AFailedAcceptListensAgain)
{
    rig.transports.setServerMode(true);
    // The server object is reached as a Qt child of the bridge, since the test has to act on it
    // directly.
    auto *server = rig.transports.bridge().findChild<QTcpServer *>();
    ASSERT_NE(server, nullptr);
    // What the server does when taking a connection fails (out of
    // descriptors): it stops accepting and reports.
    server->pauseAccepting();
    emit server->acceptError(QAbstractSocket::SocketResourceError);

    // The system can complete the connection even while accepting is paused, so the proof is the
    // bridge having the client, not the client being connected.
    auto client = connectClient();
    EXPECT_EQ(waitUntil([&] { return rig.transports.bridge().hasClient(); }, kWaitMs),
              WaitResult::Satisfied);
    EXPECT_TRUE(rig.boxes.boxes.empty());
}

TEST_F(ServerBridgeTest, WithNothingOpenTheClientsBytesLoopBack)
{
    // This undoes what SetUp opened: the link, the connection type and the host's flag, all before
    // the first client byte arrives.
    rig.transports.WinsockClose();
    rig.control.setConnectionType(0);
    rig.host.open = false;
    rig.transports.setServerMode(true);
    auto client = connectClient();
    client->write(versionRequest(kDevice));
    ASSERT_EQ(waitUntil([&] { return !rig.events.commands.isEmpty(); }, kWaitMs),
              WaitResult::Satisfied);
    // The looped frame arrives as a command of the own control; a device's reply would be listed
    // under messages.
    EXPECT_EQ(rig.events.commands, QList<int>{2});
    // The own frame is not the bus's: it does not go back to the client.
    waitFor(100);
    EXPECT_EQ(client->bytesAvailable(), 0);
    EXPECT_TRUE(sim->recorder().frames(RecordEntry::Direction::Received).empty());
}

TEST_F(ServerBridgeTest, Port80IsRefused)
{
    // The setting starts as true so that the refusal can be seen to clear it.
    rig.tcpSettings.winsockServer = true;
    rig.control.setLocalPort(80);
    rig.transports.setServerMode(true);

    ASSERT_EQ(rig.boxes.boxes.size(), 1u);
    EXPECT_EQ(rig.boxes.boxes[0].text,
              QStringLiteral("Do not use Port 80 for the TCP-Server !\r\nServer disabled."));
    EXPECT_EQ(rig.boxes.boxes[0].title, QStringLiteral("Tavro"));
    EXPECT_EQ(rig.boxes.boxes[0].style, MsgBox::OkOnly);
    EXPECT_FALSE(rig.tcpSettings.winsockServer);
    // The refusal leaves the mode itself on while the bridge stays closed, so ServerMode() alone
    // does not tell whether the bridge is listening.
    EXPECT_TRUE(rig.transports.ServerMode());
    EXPECT_EQ(rig.transports.bridge().serverState(), modWinsock::Closed);
    EXPECT_EQ(rig.transports.bridge().listeningPort(), 0);
}

TEST_F(ServerBridgeTest, SwitchingOffClosesAndRestoresTheDefaultCaption)
{
    rig.transports.setServerMode(true);
    auto client = connectClient();
    ASSERT_EQ(waitUntil([&] { return rig.transports.bridge().hasClient(); }, kWaitMs),
              WaitResult::Satisfied);
    rig.transports.setServerMode(false);
    // Switching off sets the caption itself; no tick is needed.
    EXPECT_EQ(rig.host.captions.last(), QString());
    EXPECT_FALSE(rig.transports.bridge().TimerServer().isActive());
    EXPECT_EQ(
        waitUntil([&] { return client->state() == QAbstractSocket::UnconnectedState; }, kWaitMs),
        WaitResult::Satisfied);
    QTcpSocket late;
    late.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_FALSE(late.waitForConnected(500));
}

TEST_F(ServerBridgeTest, APortInUseIsReported)
{
    // Holding the bridge's own address and port makes its attempt to listen fail. The port is
    // released when this object goes out of scope.
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, port));
    rig.transports.setServerMode(true);
    ASSERT_EQ(rig.boxes.boxes.size(), 1u);
    EXPECT_EQ(rig.boxes.boxes[0].text,
              QStringLiteral("Error 10048 (Address in use) in procedure ServerMode of KelvoComm"));
    EXPECT_EQ(rig.boxes.boxes[0].title, QStringLiteral("Tavro"));
    EXPECT_EQ(rig.boxes.boxes[0].style, 0);
}

TEST_F(ServerBridgeTest, TheBridgeListensOnTheLoopbackAddressUnlessTheSettingsWidenIt)
{
    rig.transports.setServerMode(true);
    EXPECT_EQ(rig.transports.serverCaption(),
              QStringLiteral("Tavro-TCP(%1/127.0.0.1):(2)Listening").arg(port));
    // The address is changed while the bridge is off, so the next switch-on listens with the new
    // one.
    rig.transports.setServerMode(false);

    rig.tcpSettings.winsockServerAddress = QStringLiteral("0.0.0.0");
    rig.transports.setServerMode(true);
    EXPECT_EQ(rig.transports.bridge().serverState(), modWinsock::Listening);
    auto client = connectClient();
    EXPECT_EQ(client->state(), QAbstractSocket::ConnectedState);
}

} // namespace
