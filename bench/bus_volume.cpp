// Volume from hostile or careless peers on the UI thread.
//
// BM_BurstIntoTheMonitor: a device sends 30 MB in one burst over TCP into the
// bus control with the monitor writer attached. A 10 ms timer on the same
// thread measures how long the event loop was held (longest gap between two
// ticks beyond the interval). Ours: the transport reads a slice per event,
// the monitor takes its texts from a table. Reference: the whole input read in
// one event and each byte formatted with QString::arg, as before.
//
// BM_BridgeSilentDevice: a bridge client sends 64 MB towards a device that
// does not read. Counter: the most the program held (read but not passed on,
// written but not sent). Ours: the server bridge. Reference: a relay that
// reads all the client sends and writes it to the device unchecked.

#include "KelvoComm.h"
#include "KelvoConnectionState.h"
#include "KelvoTransports.h"
#include "MonitorBuffer.h"
#include "MonitorOutput.h"
#include "MonitorSettings.h"
#include "WaitUntil.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <thread>

namespace {

constexpr qsizetype kBurstBytes = 30 * 1000 * 1000;
constexpr int kTickMs = 10;
constexpr qsizetype kBridgeBytes = 64 * 1024 * 1024;

struct AlwaysOpen : KelvoConnectionState
{
    bool connectionOpen() const override { return true; }
};

// The control as the program runs it, with boxes answered at once.
void withoutWindows(KelvoComm &control, AlwaysOpen &open)
{
    KelvoComm::Services services;
    services.connection = &open;
    services.presenter = [](const QString &, const QString &, int) { return 1; };
    control.setServices(services);
}

// Bytes as a device's noise: no start byte, so every byte only passes the
// decoder and reaches the monitor.
QByteArray noise(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 13) & 0x7F);
    return bytes;
}

// The longest the event loop was held while `done` was not yet true.
class LoopWatch
{
public:
    LoopWatch()
    {
        m_timer.setInterval(kTickMs);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_longest = std::max(m_longest, m_clock.restart() - kTickMs); });
        m_clock.start();
        m_timer.start();
    }
    qint64 longestMs() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

// A peer thread that writes `bytes` to the accepted socket's descriptor,
// blocking whenever the connection is full.
std::thread sendFromThread(QTcpSocket *accepted, const QByteArray &bytes, int *fdOut)
{
    const int fd = ::dup(int(accepted->socketDescriptor()));
    accepted->abort();
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    *fdOut = fd;
    return std::thread([fd, &bytes] {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n =
                ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            done += n;
        }
    });
}

QString referenceToken(quint8 b)
{
    const QString token = QLatin1Char('<') +
                          QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper() +
                          QLatin1Char('>');
    return b == 0xFE ? token + QStringLiteral("\r\n") : token;
}

void BM_BurstIntoTheMonitor(benchmark::State &state)
{
    const bool reference = state.range(0) != 0;
    const QByteArray burst = noise(kBurstBytes);
    qint64 longest = 0;
    double seconds = 0;
    for (auto _ : state) {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        AlwaysOpen open;
        KelvoComm control;
        withoutWindows(control, open);
        MonitorBuffer buffer;
        MonitorSettings settings;
        MonitorOutput monitor(buffer, settings);
        qsizetype received = 0;
        QObject::connect(&control, &KelvoComm::ByteReceived, [&](quint8, bool) { ++received; });

        std::unique_ptr<KelvoTransports> transports;
        QTcpSocket plain;
        if (reference) {
            QObject::connect(&control, &KelvoComm::ByteReceived, [&](quint8 b, bool) {
                monitor.trimMonitorText();
                buffer.append(referenceToken(b), MonitorOutput::ReceivedColour);
            });
            QObject::connect(&plain, &QTcpSocket::readyRead,
                             [&] { control.receiveBytes(plain.readAll()); });
            plain.connectToHost(QHostAddress::LocalHost, server.serverPort());
        } else {
            monitor.attachBus(control);
            transports = std::make_unique<KelvoTransports>(control);
            control.setRemoteHost(QStringLiteral("127.0.0.1"));
            control.setRemotePort(server.serverPort());
            transports->WinsockConnect();
        }
        waitUntil([&] { return server.hasPendingConnections(); }, 5000);
        int fd = -1;
        QElapsedTimer wall;
        wall.start();
        LoopWatch watch;
        std::thread peer = sendFromThread(server.nextPendingConnection(), burst, &fd);
        waitUntil([&] { return received >= burst.size(); }, 120000);
        peer.join();
        seconds = double(wall.nsecsElapsed()) / 1e9;
        longest = watch.longestMs();
        ::close(fd);
        if (received != burst.size())
            state.SkipWithError("bytes lost");
    }
    state.counters["longest_pass_ms"] = double(longest);
    state.counters["MB_per_s"] = double(kBurstBytes) / seconds / 1e6;
}
BENCHMARK(BM_BurstIntoTheMonitor)
    ->ArgName("reference")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The reference relay: everything the client sends is read and written on.
class UncheckedRelay : public QObject
{
public:
    UncheckedRelay(QTcpSocket &client, QTcpSocket &device)
        : m_client(client)
        , m_device(device)
    {
        connect(&client, &QTcpSocket::readyRead, this, [this] {
            m_device.write(m_client.readAll());
            m_device.flush();
        });
    }
    qint64 held() const { return m_client.bytesAvailable() + m_device.bytesToWrite(); }

private:
    QTcpSocket &m_client;
    QTcpSocket &m_device;
};

void BM_BridgeSilentDevice(benchmark::State &state)
{
    const bool reference = state.range(0) != 0;
    const QByteArray volume = noise(kBridgeBytes);
    qint64 most = 0;
    for (auto _ : state) {
        QTcpServer deviceServer;
        deviceServer.listen(QHostAddress::LocalHost, 0);
        AlwaysOpen open;
        KelvoComm control;
        withoutWindows(control, open);
        KelvoTransports transports(control);
        QTcpSocket relayClient; // the reference's own two sockets
        QTcpServer relayServer;
        std::unique_ptr<QTcpSocket> relayAccepted;
        std::unique_ptr<UncheckedRelay> relay;
        quint16 bridgePort = 0;
        if (reference) {
            relayServer.listen(QHostAddress::LocalHost, 0);
            bridgePort = relayServer.serverPort();
            relayClient.connectToHost(QHostAddress::LocalHost, deviceServer.serverPort());
        } else {
            control.setRemoteHost(QStringLiteral("127.0.0.1"));
            control.setRemotePort(deviceServer.serverPort());
            transports.WinsockConnect();
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            bridgePort = probe.serverPort();
            probe.close();
            control.setLocalPort(bridgePort);
            transports.setServerMode(true);
        }
        waitUntil([&] { return deviceServer.hasPendingConnections(); }, 5000);
        std::unique_ptr<QTcpSocket> device(deviceServer.nextPendingConnection());
        device->setParent(nullptr);
        device->setReadBufferSize(64 * 1024); // a device that does not read
        QTcpSocket sender;
        sender.connectToHost(QHostAddress::LocalHost, bridgePort);
        if (reference) {
            waitUntil([&] { return relayServer.hasPendingConnections(); }, 5000);
            relayAccepted.reset(relayServer.nextPendingConnection());
            relayAccepted->setParent(nullptr);
            relay = std::make_unique<UncheckedRelay>(*relayAccepted, relayClient);
        } else {
            waitUntil([&] { return transports.bridge().hasClient(); }, 5000);
        }
        waitUntil([&] { return sender.state() == QAbstractSocket::ConnectedState; }, 5000);
        int fd = -1;
        std::thread peer = sendFromThread(&sender, volume, &fd);
        QTcpSocket &link = transports.socket().tcpSocket();
        most = 0;
        waitUntil(
            [&] {
                const qint64 held = reference ? relay->held()
                                              : transports.bridge().clientBytesHeld() +
                                                    link.bytesToWrite() + link.bytesAvailable();
                most = std::max(most, held);
                return false;
            },
            3000);
        ::shutdown(fd, SHUT_RDWR);
        peer.join();
        ::close(fd);
        transports.setServerMode(false);
    }
    state.counters["most_held_MB"] = double(most) / 1e6;
}
BENCHMARK(BM_BridgeSilentDevice)
    ->ArgName("reference")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
