// The server bridge under volume: a device or a client that stops reading
// holds the sender back instead of making the program buffer everything, and
// once it reads again every byte arrives, in order.

#include "TransportFixture.h"

#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace {

constexpr int kWaitMs = 5000;
// Far more than the system's socket buffers on the way take (the peers'
// receive buffers are set small), so a sender that is not held back shows as
// a program holding megabytes.
constexpr qsizetype kVolume = 16 * 1024 * 1024;
// What the program may hold for the bridge: the client's and the device's
// read buffers, a slice in flight and the two backlog bounds.
constexpr qint64 kHeldBound = 1024 * 1024;
// A peer that does not read keeps no more than this in its own buffers.
constexpr qint64 kPeerBuffer = 256 * 1024;

QByteArray volume()
{
    QByteArray bytes(kVolume, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7) & 0x7F); // no start byte: nothing to decode
    return bytes;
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

        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        rig.control.setLocalPort(port);
        rig.transports.setServerMode(true);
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
    // the system or when it has been held back for a while.
    qint64 pushWhileTheReceiverSleeps(QTcpSocket &sender)
    {
        qint64 most = 0;
        waitUntil(
            [&] {
                most = std::max(most, held());
                return sender.bytesToWrite() == 0 || most > kHeldBound;
            },
            1000);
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

} // namespace
