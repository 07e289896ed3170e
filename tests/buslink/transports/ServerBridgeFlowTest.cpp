// The server bridge under volume: a device or a client that stops reading
// holds the sender back instead of making the program buffer everything, and
// once it reads again every byte arrives, in order. A device that cannot be
// held back (UDP, the USB radio) gets a client that does not read dropped
// instead.

#include "TransportFixture.h"

#include "KelvoLink.h"
#include "ServerBridge.h"
#include "SteppingClock.h"
#include "TestSupport.h"
#include "UsbRadioPort.h"
#include "WaitUntil.h"
#include "modWinsock.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <algorithm>
#include <memory>
#include <sys/socket.h>

namespace {

constexpr int kWaitMs = 5000;
// What the program may hold for the bridge: the client's and the device's
// read buffers, a slice in flight and the two backlog bounds.
constexpr qint64 kHeldBound = 1024 * 1024;
// A peer that does not read keeps no more than this in its own buffers.
constexpr qint64 kPeerBuffer = 256 * 1024;

// The most the system lets a socket's send buffer grow to (the largest of
// net.ipv4.tcp_wmem).
qint64 maxSendBuffer()
{
    QFile file(QStringLiteral("/proc/sys/net/ipv4/tcp_wmem"));
    qint64 most = 0;
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray &field : file.readAll().simplified().split(' '))
            most = std::max(most, field.toLongLong());
    return most > 0 ? most : 4 * 1024 * 1024;
}

// `size` bytes without a start byte (nothing to decode, all for the peer),
// from the `offset`th byte of a pattern that repeats every 128 bytes: made
// once and repeated, as a byte-wise fill of megabytes costs a sanitizer build
// a quarter of a second.
QByteArray pattern(qsizetype size, qint64 offset = 0)
{
    constexpr qsizetype Period = 128;
    QByteArray period(Period, Qt::Uninitialized);
    for (qsizetype i = 0; i < Period; ++i)
        period[i] = char((i * 7) & 0x7F);
    return period.repeated(size / Period + 2).mid(qsizetype(offset % Period), size);
}

// More than the system's buffers on the way take (the program's send buffer
// towards the receiver and the receiver's buffer, set small) by twice the
// bound, so a sender that is not held back shows as a program holding more
// than the bound.
QByteArray volume()
{
    return pattern(maxSendBuffer() + 2 * kPeerBuffer + 2 * kHeldBound);
}

// Switches the bridge on at a free port; the port.
quint16 startBridge(BusRig &rig)
{
    const quint16 port = testsupport::unusedPort();
    rig.control.setLocalPort(port);
    rig.transports.setServerMode(true);
    return port;
}

// Switches the bridge on and connects `client` with small read buffers, so a
// client that does not read shows at once; the bridge's port, or 0 when the
// bridge did not take the client.
quint16 connectClientWithSmallBuffers(BusRig &rig, QTcpSocket &client)
{
    const quint16 port = startBridge(rig);
    client.setReadBufferSize(kPeerBuffer);
    client.connectToHost(QHostAddress::LocalHost, port);
    if (waitUntil([&] { return rig.transports.bridge().hasClient(); }, kWaitMs) !=
        WaitResult::Satisfied)
        return 0;
    client.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, kPeerBuffer);
    return port;
}

class ServerBridgeFlowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(deviceServer.listen(QHostAddress::LocalHost, 0));
        rig.control.setRemoteHost(QStringLiteral("127.0.0.1"));
        rig.control.setRemotePort(deviceServer.serverPort());
        rig.transports.WinsockConnect();
        ASSERT_EQ(waitUntil(
                      [&] {
                          return rig.control.connectionType() == 2 &&
                                 deviceServer.hasPendingConnections();
                      },
                      kWaitMs),
                  WaitResult::Satisfied);
        device.reset(deviceServer.nextPendingConnection());
        device->setParent(nullptr);
        device->setReadBufferSize(kPeerBuffer);
        device->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, kPeerBuffer);
        rig.host.open = true;

        const quint16 port = startBridge(rig);
        client = std::make_unique<QTcpSocket>();
        client->setReadBufferSize(kPeerBuffer);
        client->connectToHost(QHostAddress::LocalHost, port);
        ASSERT_EQ(waitUntil([&] { return rig.transports.bridge().hasClient(); }, kWaitMs),
                  WaitResult::Satisfied);
        client->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, kPeerBuffer);
    }

    void TearDown() override
    {
        client.reset();
        rig.transports.setServerMode(false);
        rig.transports.WinsockClose();
    }

    // Everything the program holds for the bridge now.
    qint64 held()
    {
        QTcpSocket &link = rig.transports.socket().tcpSocket();
        return rig.transports.bridge().clientBytesHeld() + link.bytesToWrite() +
               link.bytesAvailable();
    }

    // Lets `sender` push while the other side does not read, recording the
    // most the program held; ends when the sender has handed everything to
    // the system or when nothing moves any more (the wait's clock passes the
    // idle time once a tick went by without an event).
    qint64 pushWhileTheReceiverSleeps(QTcpSocket &sender)
    {
        qint64 most = 0;
        const SteppingClock stalled(0);
        waitUntil(
            [&] {
                most = std::max(most, held());
                return sender.bytesToWrite() == 0 || most > kHeldBound;
            },
            kWaitMs, nullptr, &stalled);
        return most;
    }

    // Reads `receiver` until `count` bytes came.
    static QByteArray readAll(QTcpSocket &receiver, qsizetype count)
    {
        receiver.setReadBufferSize(0);
        QByteArray got;
        waitUntil(
            [&] {
                got += receiver.readAll();
                return got.size() >= count;
            },
            4 * kWaitMs);
        return got;
    }

    BusRig rig;
    QTcpServer deviceServer;
    std::unique_ptr<QTcpSocket> device;
    std::unique_ptr<QTcpSocket> client;
};

TEST_F(ServerBridgeFlowTest, ADeviceThatDoesNotReadHoldsTheClientBack)
{
    const QByteArray sent = volume();
    client->write(sent);
    EXPECT_LE(pushWhileTheReceiverSleeps(*client), kHeldBound);

    const QByteArray got = readAll(*device, sent.size());
    EXPECT_EQ(got.size(), sent.size());
    EXPECT_TRUE(got == sent) << "bytes lost or out of order";
    EXPECT_TRUE(rig.transports.bridge().hasClient());
}

TEST_F(ServerBridgeFlowTest, AClientThatDoesNotReadHoldsTheDeviceBack)
{
    const QByteArray sent = volume();
    device->write(sent);
    EXPECT_LE(pushWhileTheReceiverSleeps(*device), kHeldBound);

    const QByteArray got = readAll(*client, sent.size());
    EXPECT_EQ(got.size(), sent.size());
    EXPECT_TRUE(got == sent) << "bytes lost or out of order";
    // Released: the control reads the device again.
    EXPECT_FALSE(rig.transports.socket().tcpReceivingPaused());
}

// Ends `socket`'s connection with a reset instead of an orderly close: the
// peer's next write fails.
void resetConnection(QTcpSocket &socket)
{
    const linger reset{1, 0};
    ::setsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    socket.abort();
}

// A client that resets its connection while the device streams: the bridge's
// next write to it fails, which ends the connection inside the write. The
// reset comes between the device's bytes arriving and the control's read of
// them, so that read's forward is the write that fails. Each time the bridge
// listens again and the next client gets what the device sends.
TEST_F(ServerBridgeFlowTest, AClientThatResetsDuringAStreamLeavesTheBridgeServingTheNext)
{
    ServerBridge &bridge = rig.transports.bridge();
    const quint16 port = quint16(rig.control.LocalPort());
    const QByteArray chunk = pattern(4 * 1024);
    QTcpSocket &link = rig.transports.socket().tcpSocket();
    std::unique_ptr<QTcpSocket> resetting;
    QObject::connect(&link, &QTcpSocket::readyRead, [&] {
        if (resetting) {
            resetConnection(*resetting);
            resetting.reset();
        }
    });

    constexpr int Rounds = 25;
    for (int round = 0; round < Rounds; ++round) {
        SCOPED_TRACE(round);
        if (round > 0) {
            client = std::make_unique<QTcpSocket>();
            client->connectToHost(QHostAddress::LocalHost, port);
            ASSERT_EQ(waitUntil([&] { return bridge.hasClient(); }, kWaitMs),
                      WaitResult::Satisfied);
        }
        // The client reads some of the stream first.
        device->write(chunk);
        ASSERT_EQ(readAll(*client, chunk.size()).size(), chunk.size());
        // Resets as the next bytes reach the control.
        resetting = std::move(client);
        device->write(chunk);
        device->flush();
        ASSERT_EQ(waitUntil([&] { return !resetting && !bridge.hasClient(); }, kWaitMs),
                  WaitResult::Satisfied);
        ASSERT_EQ(bridge.serverState(), modWinsock::Listening);
    }

    client = std::make_unique<QTcpSocket>();
    client->connectToHost(QHostAddress::LocalHost, port);
    ASSERT_EQ(waitUntil([&] { return bridge.hasClient(); }, kWaitMs), WaitResult::Satisfied);
    device->write(chunk);
    EXPECT_TRUE(readAll(*client, chunk.size()) == chunk);
}

} // namespace

namespace {

// A device on UDP cannot be held back: what it sends while the bridge client
// reads nothing piles up for the client, until the bridge drops that client
// and listens for the next one.
TEST(ServerBridgeUdpFlowTest, AClientThatDoesNotReadIsDroppedWhenTheDeviceCannotWait)
{
    BusRig rig;
    // The device sits on a second loopback address with the same port
    // number as ours.
    QUdpSocket device;
    ASSERT_TRUE(device.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0));
    rig.tcpSettings.winsockRemoteHost = QStringLiteral("127.0.0.2");
    rig.tcpSettings.winsockRemotePort = device.localPort();
    rig.tcpSettings.winsockLocalIP = QStringLiteral("127.0.0.1");
    rig.control.setRemotePort(device.localPort());
    ASSERT_TRUE(rig.transports.WinsockInitUDP());
    rig.host.open = true;
    ASSERT_FALSE(rig.transports.canPauseReceiving());

    ServerBridge &bridge = rig.transports.bridge();
    QTcpSocket client;
    const quint16 port = connectClientWithSmallBuffers(rig, client);
    ASSERT_NE(port, 0);

    const QByteArray datagram = pattern(8 * 1024);
    const QHostAddress ours(QStringLiteral("127.0.0.1"));
    qint64 sent = 0;
    qint64 most = 0;
    waitUntil(
        [&] {
            most = std::max(most, bridge.clientBytesHeld());
            if (!bridge.hasClient() || sent > 16 * ServerBridge::kMaxClientQueueBytes)
                return true;
            for (int i = 0; i < 8; ++i)
                if (device.writeDatagram(datagram, ours, device.localPort()) > 0)
                    sent += datagram.size();
            return false;
        },
        4 * kWaitMs);
    EXPECT_FALSE(bridge.hasClient()) << sent << " bytes sent, the client still served";
    // At most one receive slice beyond the bound before the check drops it.
    EXPECT_LE(most, ServerBridge::kMaxClientQueueBytes + 2 * KelvoLink::ReceiveSliceBytes);
    EXPECT_EQ(bridge.clientBytesHeld(), 0);

    // The dropped client, reading again, finds the end of its connection
    // behind what was still on the way; the bridge serves the next client.
    client.setReadBufferSize(0);
    EXPECT_EQ(waitUntil(
                  [&] {
                      client.readAll();
                      return client.state() == QAbstractSocket::UnconnectedState;
                  },
                  4 * kWaitMs),
              WaitResult::Satisfied);
    EXPECT_EQ(bridge.serverState(), modWinsock::Listening);
    QTcpSocket next;
    next.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_EQ(waitUntil([&] { return bridge.hasClient(); }, kWaitMs), WaitResult::Satisfied);
    next.abort();
    rig.transports.setServerMode(false);
    rig.transports.WinsockClose();
}

} // namespace

namespace {

// A USB radio that always has a block waiting: what a device on the radio
// sends keeps coming whatever the bridge client does.
class StreamingRadio : public UsbRadioPort
{
public:
    static constexpr qint32 kBlockBytes = 256 * 1024;
    qint64 delivered = 0;

    qint32 usbBytesAvailable() override { return kBlockBytes; }
    qint32 usbReceive(QByteArray &buffer, qint32 count) override
    {
        // The pattern goes on where the last block ended.
        buffer = pattern(count, delivered);
        delivered += count;
        return count;
    }
    qint32 usbSendByte(quint8) override { return 0; }
    qint32 usbSend(const QByteArray &) override { return 0; }
    void usbDisConnect() override {}
};

// The USB radio has no way to hold the device back either: its poll takes
// what the radio holds. A bridge client that does not read is dropped once
// its queue passes the bound, as on UDP.
TEST(ServerBridgeUsbFlowTest, AClientThatDoesNotReadIsDroppedWhenTheRadioCannotWait)
{
    BusRig rig;
    StreamingRadio radio;
    rig.transports.setUsbRadio(&radio);
    // Polled at once again and again rather than every 50 ms: the queue
    // passes its bound after a few polls.
    rig.control.TimerUsbStart(1);
    rig.host.open = true;
    ASSERT_EQ(rig.control.connectionType(), 4);
    ASSERT_FALSE(rig.transports.canPauseReceiving());

    ServerBridge &bridge = rig.transports.bridge();
    QTcpSocket client;
    const quint16 port = connectClientWithSmallBuffers(rig, client);
    ASSERT_NE(port, 0);

    qint64 most = 0;
    waitUntil(
        [&] {
            most = std::max(most, bridge.clientBytesHeld());
            return !bridge.hasClient() || radio.delivered > 16 * ServerBridge::kMaxClientQueueBytes;
        },
        4 * kWaitMs);
    EXPECT_FALSE(bridge.hasClient())
        << radio.delivered << " bytes received, the client still served";
    // At most one poll's block beyond the bound before the check drops it.
    EXPECT_LE(most, ServerBridge::kMaxClientQueueBytes + StreamingRadio::kBlockBytes);
    EXPECT_EQ(bridge.clientBytesHeld(), 0);

    // The bridge listens again and serves the next client; the radio is
    // still polled.
    EXPECT_EQ(bridge.serverState(), modWinsock::Listening);
    QTcpSocket next;
    next.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_EQ(waitUntil([&] { return bridge.hasClient(); }, kWaitMs), WaitResult::Satisfied);
    EXPECT_TRUE(rig.control.TimerUSB().isActive());
    next.abort();
    rig.transports.setServerMode(false);
    rig.control.TimerUsbStop();
}

} // namespace
