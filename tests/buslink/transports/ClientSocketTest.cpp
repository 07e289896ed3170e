// The client socket of the bus control: states and errors as the connect
// dialogs read them, and the UDP target.

#include "TransportFixture.h"

#include "SocketErrors.h"

#include "TestSupport.h"
#include "WaitUntil.h"
#include "modWinsock.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <algorithm>
#include <memory>

namespace {

// Upper limit for one wait in milliseconds; a wait that runs out gives a result other than
// Satisfied and fails the check around it.
constexpr int kWaitMs = 3000;

// The bus control's socket connected to a server here; `peer` is the
// server's end of the connection.
class ConnectedClientSocket : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Port 0 lets the system choose a free port, so serverPort() can be read only after
        // listen() has succeeded.
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        socket.setRemoteHost(QStringLiteral("127.0.0.1"));
        socket.setRemotePort(server.serverPort());
        socket.WinsockConnect();
        ASSERT_EQ(waitUntil([&] { return server.hasPendingConnections(); }, kWaitMs),
                  WaitResult::Satisfied);
        // QTcpServer makes the accepted socket its own child. Clearing the parent on the next line
        // leaves the unique_ptr as the only owner.
        peer.reset(server.nextPendingConnection());
        peer->setParent(nullptr);
        // The server can see the connection before the client side has reported it, so the
        // client's state needs a wait of its own. Without it a test could start on a socket that
        // is still connecting.
        ASSERT_EQ(
            waitUntil([&] { return socket.WinsockState() == modWinsock::Connected; }, kWaitMs),
            WaitResult::Satisfied);
    }
    void TearDown() override { socket.WinsockClose(); }

    QTcpServer server;
    BusRig rig;
    // Refers into `rig`, so it has to be declared after it.
    ClientSocket &socket = rig.transports.socket();
    std::unique_ptr<QTcpSocket> peer;
};

TEST(ModWinsockTest, StateTexts)
{
    const std::vector<std::pair<int, QString>> cases = {
        {0, QStringLiteral("(0)Closed")},    {2, QStringLiteral("(2)Listening")},
        {7, QStringLiteral("(7)Connected")}, {9, QStringLiteral("(9)Error")},
        {10, QStringLiteral("(10)???")},     {-1, QStringLiteral("(-1)???")},
    };
    for (const auto &[state, text] : cases)
        EXPECT_EQ(modWinsock::winsockStateText(state), text);
}

TEST(ClientSocketTest, ARefusedConnectionEndsInTheErrorState)
{
    BusRig rig;
    // Nothing may listen on this port, since it is the refusal that moves the state to Error.
    const quint16 port = testsupport::unusedPort();
    rig.control.setRemoteHost(QStringLiteral("127.0.0.1"));
    rig.control.setRemotePort(port);
    rig.transports.WinsockConnect();
    EXPECT_EQ(
        waitUntil([&] { return rig.transports.WinsockState() == modWinsock::Error; }, kWaitMs),
        WaitResult::Satisfied);
    // The description starts with the Winsock number, and the connection type stays 0 because no
    // connection came about.
    EXPECT_EQ(rig.control.winsockErrorDescription(),
              QStringLiteral("10061 Connection is forcefully rejected"));
    EXPECT_EQ(rig.control.connectionType(), 0);

    // The error state is left by an explicit close, after which the state reads Closed.
    rig.transports.WinsockClose();
    EXPECT_EQ(rig.transports.WinsockState(), modWinsock::Closed);
}

TEST(ClientSocketTest, BytesForAConnectionThatIsNotThereAreDropped)
{
    BusRig rig;
    rig.recordEvents();
    // Type and window flag both claim a connection, but WinsockConnect was never called, so the
    // socket has no peer.
    rig.control.setConnectionType(2);
    rig.host.open = true; // the window still thinks it is connected
    // The request itself still reports success. The loss shows only in the recorded error 10057
    // and in the absence of sent-byte and command events; no message box appears.
    ASSERT_TRUE(rig.sendVersionRequest(0x21));
    EXPECT_TRUE(rig.events.bytesSent.isEmpty());
    EXPECT_TRUE(rig.events.commands.isEmpty());
    EXPECT_EQ(rig.control.lastWinsockError(), 10057);
    EXPECT_TRUE(rig.boxes.boxes.empty());
}

// A burst is handed on in slices, one receive event each, so the event loop
// runs between them; every byte arrives, in order.
TEST_F(ConnectedClientSocket, ABurstArrivesInSlicesWithTheEventLoopRunningBetweenThem)
{
    QByteArray burst(1024 * 1024, Qt::Uninitialized);
    // 31 is odd, so each run of 256 bytes holds every value once; byte 9, for instance, is 279 -
    // 256 = 23. A lost or doubled byte shifts the pattern and the comparison below fails.
    for (qsizetype i = 0; i < burst.size(); ++i)
        burst[i] = char(i * 31);
    QByteArray got;
    qsizetype largest = 0;
    int eventsBetween = 0; // other events that ran between two slices
    // Set by the event posted at the end of each slice and read by the next slice. If two slices
    // came out of one event, the flag would still be false at the second and the gap would not be
    // counted. The first slice never counts.
    bool otherRan = false;
    QObject::connect(&socket, &ClientSocket::tcpBytesReceived, [&](const QByteArray &bytes) {
        got += bytes;
        largest = std::max(largest, bytes.size());
        if (otherRan)
            ++eventsBetween;
        otherRan = false;
        // Another event, posted behind this slice: it runs before the next
        // slice only when each slice is an event of its own.
        QMetaObject::invokeMethod(
            &socket, [&] { otherRan = true; }, Qt::QueuedConnection);
    });
    peer->write(burst);
    ASSERT_EQ(waitUntil([&] { return got.size() >= burst.size(); }, 10000), WaitResult::Satisfied);
    // A plain boolean check, because a failing EXPECT_EQ would try to print both megabyte-long
    // arrays.
    EXPECT_TRUE(got == burst);
    EXPECT_LE(largest, KelvoLink::ReceiveSliceBytes);
    // The number of slices depends on how the bytes come in from the network, so only a lower
    // bound can be checked.
    EXPECT_GT(eventsBetween, 0);
}

// A handler that waits inside a receive (a reply that starts a program and
// waits for it, say) still gets what arrives meanwhile: the bytes are not
// held back until the outer receive returns.
TEST_F(ConnectedClientSocket, BytesArrivingWhileAReceiveHandlerWaitsReachIt)
{
    QByteArray got;
    // Starts as TimedOut, so the test also fails if the handler never gets as far as its own wait.
    WaitResult inner = WaitResult::TimedOut;
    // Declared after `got` and `inner` and therefore destroyed before them, which cuts the
    // connection while the variables the lambda refers to still exist.
    QObject context;
    QObject::connect(&socket, &ClientSocket::tcpBytesReceived, &context,
                     [&](const QByteArray &bytes) {
                         got += bytes;
                         // Compares all bytes so far, so "first" may arrive in pieces. The nested
                         // call finds "firstsecond" here and returns at once instead of waiting
                         // again.
                         if (got != "first")
                             return;
                         peer->write("second");
                         // This can succeed only if the signal is emitted again while this call is
                         // still on the stack.
                         inner = waitUntil([&] { return got.endsWith("second"); }, kWaitMs);
                     });
    peer->write("first");
    // Twice the limit, since the handler running inside this wait may use up a whole kWaitMs
    // itself. This wait would also be satisfied by bytes that came after the handler returned,
    // which is why `inner` is checked separately.
    ASSERT_EQ(waitUntil([&] { return got.endsWith("second"); }, 2 * kWaitMs),
              WaitResult::Satisfied);
    EXPECT_EQ(inner, WaitResult::Satisfied) << "the second bytes came only after the handler";
    EXPECT_EQ(got, QByteArray("firstsecond"));
}

class UdpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The peer sits on a second loopback address with the same port
        // number as ours.
        ASSERT_TRUE(peer.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0));
        // The target is taken from these settings; the local address differs from it, so both ends
        // can bind the same port number on one machine.
        rig.tcpSettings.winsockRemoteHost = QStringLiteral("127.0.0.2");
        rig.tcpSettings.winsockRemotePort = peer.localPort();
        rig.tcpSettings.winsockLocalIP = QStringLiteral("127.0.0.1");
        rig.control.setRemotePort(peer.localPort());
        rig.recordEvents();
    }

    // Returns an empty array when nothing arrives in time, which a datagram without content would
    // give as well. The sender's address and port are filled in only if the caller passes
    // pointers.
    QByteArray nextDatagram(QUdpSocket &socket, QHostAddress *from = nullptr,
                            quint16 *fromPort = nullptr)
    {
        if (waitUntil([&] { return socket.hasPendingDatagrams(); }, kWaitMs) !=
            WaitResult::Satisfied)
            return QByteArray();
        // Sized from the pending datagram, because readDatagram drops whatever does not fit into
        // the buffer.
        QByteArray datagram(qsizetype(socket.pendingDatagramSize()), '\0');
        socket.readDatagram(datagram.data(), datagram.size(), from, fromPort);
        return datagram;
    }

    BusRig rig;
    QUdpSocket peer;
};

TEST_F(UdpTest, TheLocalPortEqualsTheRemotePort)
{
    ASSERT_TRUE(rig.transports.WinsockInitUDP());
    // The tests set the window's open flag by hand after the bind, before they send or receive.
    rig.host.open = true;
    EXPECT_EQ(rig.control.connectionType(), 3);
    EXPECT_EQ(rig.transports.WinsockState(), modWinsock::Open);
    EXPECT_EQ(rig.transports.localIP(), QStringLiteral("127.0.0.1"));

    ASSERT_TRUE(rig.sendVersionRequest(0x21));
    QHostAddress from;
    quint16 fromPort = 0;
    // Two dummy bytes, start FD, destination 21, source 11, command 02, the CRC 18 0A with its low
    // byte first, and stop FE, all in one datagram.
    EXPECT_EQ(nextDatagram(peer, &from, &fromPort).toHex(' '),
              QByteArray("ff ff fd 21 11 02 18 0a fe"));
    // Our socket is bound to the peer's port number, so that number is also the sender's port the
    // peer sees.
    EXPECT_EQ(fromPort, peer.localPort());
    EXPECT_EQ(from, QHostAddress(QStringLiteral("127.0.0.1")));

    // A datagram from the device is received.
    peer.writeDatagram(QByteArray::fromHex("fffffb11210200010221cffe"), from, fromPort);
    EXPECT_EQ(waitUntil([&] { return !rig.events.messages.isEmpty(); }, kWaitMs),
              WaitResult::Satisfied);
}

TEST_F(UdpTest, DatagramsArrivingWhileAReceiveHandlerWaitsReachIt)
{
    ASSERT_TRUE(rig.transports.WinsockInitUDP());
    rig.host.open = true;
    const QHostAddress us(QStringLiteral("127.0.0.1"));
    // Read from the bound socket, so the peer's datagrams go to the port actually in use.
    const quint16 ourPort = rig.transports.socket().udpSocket().localPort();
    QByteArray got;
    WaitResult inner = WaitResult::TimedOut;
    QObject context;
    QObject::connect(&rig.transports.socket(), &ClientSocket::datagramReceived, &context,
                     [&](const QByteArray &bytes) {
                         got += bytes;
                         // Only the first datagram starts the nested wait; when the second is
                         // delivered inside it, `got` is already longer and the handler returns.
                         if (got != "first")
                             return;
                         peer.writeDatagram("second", us, ourPort);
                         inner = waitUntil([&] { return got.endsWith("second"); }, kWaitMs);
                     });
    peer.writeDatagram("first", us, ourPort);
    ASSERT_EQ(waitUntil([&] { return got.endsWith("second"); }, 2 * kWaitMs),
              WaitResult::Satisfied);
    // Tells delivery during the handler from delivery after it; the order of the bytes would be
    // the same in both cases.
    EXPECT_EQ(inner, WaitResult::Satisfied) << "the second datagram came only after the handler";
    EXPECT_EQ(got, QByteArray("firstsecond"));
}

TEST_F(UdpTest, AChangedTargetTakesEffectOnTheNextSend)
{
    ASSERT_TRUE(rig.transports.WinsockInitUDP());
    rig.host.open = true;
    QUdpSocket other;
    ASSERT_TRUE(other.bind(QHostAddress(QStringLiteral("127.0.0.3")), 0));
    // Changed after the bind and without another WinsockInitUDP, so the send itself has to pick up
    // the new target.
    rig.tcpSettings.winsockRemoteHost = QStringLiteral("127.0.0.3");
    rig.tcpSettings.winsockRemotePort = other.localPort();

    ASSERT_TRUE(rig.sendVersionRequest(0x21));
    EXPECT_FALSE(nextDatagram(other).isEmpty());
    // Looked at after the other socket has had its frame, when a copy sent to the old target would
    // have gone out too.
    EXPECT_FALSE(peer.hasPendingDatagrams());
    EXPECT_EQ(rig.control.remotePort(), other.localPort());
}

TEST_F(UdpTest, TxModeZeroSendsOneDatagramPerByte)
{
    ASSERT_TRUE(rig.transports.WinsockInitUDP());
    rig.host.open = true;
    QList<quint8> sent;
    // Counts the bytes as the control reports them, independently of what reaches the peer.
    QObject::connect(&rig.control, &KelvoComm::ByteSent, [&](quint8 b) { sent.append(b); });
    rig.control.setTxMode(0);
    ASSERT_TRUE(rig.sendVersionRequest(0x21));
    EXPECT_EQ(sent.size(), 9);
    QByteArray joined;
    // The nine bytes are two dummies and the seven-byte frame. Joined in order of arrival they
    // must give the same frame that another test receives as one datagram.
    for (int i = 0; i < 9; ++i) {
        const QByteArray d = nextDatagram(peer);
        EXPECT_EQ(d.size(), 1);
        joined += d;
    }
    EXPECT_EQ(joined.toHex(' '), QByteArray("ff ff fd 21 11 02 18 0a fe"));
}

TEST_F(UdpTest, FailuresAreShownWithTheProcedure)
{
    // Our port is taken by someone else.
    QUdpSocket squatter;
    // Takes exactly the address and port that our socket is about to bind.
    ASSERT_TRUE(squatter.bind(QHostAddress(QStringLiteral("127.0.0.1")), peer.localPort()));
    EXPECT_FALSE(rig.transports.WinsockInitUDP());
    ASSERT_EQ(rig.boxes.boxes.size(), 1u);
    EXPECT_EQ(rig.boxes.boxes[0].text,
              QStringLiteral("Error 10048 (Address in use) in procedure WinsockBind of KelvoComm"));
    EXPECT_EQ(rig.boxes.boxes[0].title, QStringLiteral("Tavro"));
    EXPECT_EQ(rig.boxes.boxes[0].style, 0);
    // A failed bind leaves the connection type at 0, where a successful one sets 3.
    EXPECT_EQ(rig.control.connectionType(), 0);
    // Frees the port; otherwise the next WinsockInitUDP would fail in the same way.
    squatter.close();

    // A target that is no address.
    ASSERT_TRUE(rig.transports.WinsockInitUDP());
    rig.host.open = true;
    // Emptied so that the count of one below belongs to the send alone.
    rig.boxes.boxes.clear();
    // Port 0 cannot be sent to. The bind is already done, so the error comes up in the send
    // procedure, while the request still returns true.
    rig.tcpSettings.winsockRemotePort = 0;
    ASSERT_TRUE(rig.sendVersionRequest(0x21));
    ASSERT_EQ(rig.boxes.boxes.size(), 1u);
    EXPECT_EQ(rig.boxes.boxes[0].text,
              QStringLiteral("Error 10049 (Address not available from the local machine) in "
                             "procedure txByteWinsockUDP of KelvoComm"));
    EXPECT_EQ(rig.boxes.boxes[0].title, QStringLiteral("Tavro"));
    EXPECT_EQ(rig.boxes.boxes[0].style, 0);
}

TEST_F(UdpTest, OnlyTheTargetIsHeardUnlessTheSettingsAllowAnySender)
{
    ASSERT_TRUE(rig.transports.WinsockInitUDP());
    rig.host.open = true;
    const QByteArray reply = QByteArray::fromHex("fffffb11210200010221cffe");
    const QHostAddress us(QStringLiteral("127.0.0.1"));
    const quint16 ourPort = rig.transports.socket().udpSocket().localPort();

    // Another host, and the target's host from another port.
    QUdpSocket foreignHost;
    ASSERT_TRUE(foreignHost.bind(QHostAddress(QStringLiteral("127.0.0.3")), 0));
    QUdpSocket foreignPort;
    // Shares the target's address, but the peer already holds its own port there, so this socket
    // gets a different one. A filter on the address alone would let it through.
    ASSERT_TRUE(foreignPort.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0));
    foreignHost.writeDatagram(reply, us, ourPort);
    foreignPort.writeDatagram(reply, us, ourPort);
    // Waiting for both datagrams to be counted gives the next check its meaning: without it,
    // `messages` could be empty merely because nothing had arrived yet.
    EXPECT_EQ(waitUntil([&] { return rig.transports.socket().foreignDatagrams() == 2; }, kWaitMs),
              WaitResult::Satisfied);
    EXPECT_TRUE(rig.events.messages.isEmpty());

    // The target itself is heard.
    peer.writeDatagram(reply, us, ourPort);
    EXPECT_EQ(waitUntil([&] { return rig.events.messages.size() == 1; }, kWaitMs),
              WaitResult::Satisfied);

    // The operator may open it up.
    rig.tcpSettings.winsockAnyUdpSender = true;
    // The same sender that was turned away before; the setting takes effect on the open socket
    // without a new bind.
    foreignHost.writeDatagram(reply, us, ourPort);
    EXPECT_EQ(waitUntil([&] { return rig.events.messages.size() == 2; }, kWaitMs),
              WaitResult::Satisfied);
}

TEST_F(UdpTest, AHostNameIsLookedUpOnceAndAFailureReportedOnce)
{
    // A name that resolves: the frame goes out once the look-up is done.
    rig.tcpSettings.winsockRemoteHost = QStringLiteral("localhost");
    ASSERT_TRUE(rig.transports.WinsockInitUDP());
    rig.host.open = true;
    QUdpSocket local;
    ASSERT_TRUE(local.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    rig.tcpSettings.winsockRemotePort = local.localPort();
    // Returns true before the name has been resolved, so the frame has to be kept until the answer
    // arrives.
    ASSERT_TRUE(rig.sendVersionRequest(0x21));
    EXPECT_EQ(nextDatagram(local).toHex(' '), QByteArray("ff ff fd 21 11 02 18 0a fe"));

    // A name that does not: every byte is a send (TxMode 0), yet the window
    // sees one box, after the sends have returned.
    rig.tcpSettings.winsockRemoteHost = QStringLiteral("no-such-host.invalid");
    rig.control.setTxMode(0);
    // Three requests of nine bytes make 27 sends in this mode, all for the same failing name.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(rig.sendVersionRequest(0x21));
    // Still empty here, because the look-up's answer is handled only once the event loop runs, in
    // the wait that follows.
    EXPECT_TRUE(rig.boxes.boxes.empty());
    EXPECT_EQ(waitUntil([&] { return !rig.boxes.boxes.empty(); }, 10000), WaitResult::Satisfied);
    EXPECT_FALSE(rig.transports.socket().lookupPending());
    // Not looked up again: no answer is on its way that could bring a
    // second box.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(rig.sendVersionRequest(0x21));
    // Checked right after the sends: a new look-up would still be pending at this point, so false
    // shows that the failure was remembered for this name.
    EXPECT_FALSE(rig.transports.socket().lookupPending());
    ASSERT_EQ(rig.boxes.boxes.size(), 1u);
    EXPECT_EQ(rig.boxes.boxes[0].text,
              QStringLiteral("Error 11001 (%1) in procedure txByteWinsockUDP of KelvoComm")
                  .arg(socketerrors::description(11001)));
    EXPECT_EQ(rig.control.lastWinsockError(), 11001);

    // A changed setting is looked up afresh.
    rig.tcpSettings.winsockRemoteHost = QStringLiteral("localhost");
    // Back to whole frames, so that the single datagram read below holds all nine bytes.
    rig.control.setTxMode(1);
    ASSERT_TRUE(rig.sendVersionRequest(0x21));
    // A pending look-up shows that the remembered failure applied to the old name only.
    EXPECT_TRUE(rig.transports.socket().lookupPending());
    EXPECT_EQ(nextDatagram(local).toHex(' '), QByteArray("ff ff fd 21 11 02 18 0a fe"));
    // Still the one box from the failed name; the successful look-up adds none.
    EXPECT_EQ(rig.boxes.boxes.size(), 1u);
}

} // namespace
