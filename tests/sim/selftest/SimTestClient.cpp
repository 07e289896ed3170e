/*
 * Starts a simulator with one link, connects a matching client end to it, and sends, collects and
 * waits for bytes over that link. start() picks the client by link kind and ties it to the
 * simulator once connecting is done. Arriving bytes go through append() into one buffer, which
 * frames() and crcErrors() decode anew on each call. Running totals of bytes sent and received let
 * settled() compare both ends, so a wait can stop before its timeout. The helpers at the end build
 * bytes for tests to send or compare.
 */
#include "SimTestClient.h"

#include "KelvoDecoder.h"
#include "KelvoEncoder.h"
#include "PtyLink.h"
#include "SimLink.h"
#include "Simulator.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <algorithm>

using namespace kelvosim;

namespace {

class TcpClient : public SimTestClient
{
public:
    explicit TcpClient(QTcpSocket *socket)
        : m_socket(socket)
    {
        // As a child of the client, the socket is deleted with it.
        m_socket->setParent(this);
        // Each command goes out at once, not held back until the previous
        // one is acknowledged (which a peer may delay by 40 ms).
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(m_socket, &QTcpSocket::readyRead, this, [this] { append(m_socket->readAll()); });
    }
    void send(const QByteArray &bytes) override
    {
        // write() returns -1 on failure. Counted as 0, it leaves the total at what was really
        // handed over, which settled() compares with the simulator's own count.
        countSent(std::max<qint64>(0, m_socket->write(bytes)));
    }
    bool isConnected() const override
    {
        return m_socket->state() == QAbstractSocket::ConnectedState;
    }

private:
    QTcpSocket *m_socket;
};

class UdpClient : public SimTestClient
{
public:
    UdpClient(QUdpSocket *socket, QHostAddress simAddress, quint16 simPort)
        : m_socket(socket)
        , m_simAddress(std::move(simAddress))
        , m_simPort(simPort)
    {
        m_socket->setParent(this);
        connect(m_socket, &QUdpSocket::readyRead, this, [this] {
            // Qt does not signal readyRead again while a datagram is left unread, so one signal
            // has to drain them all. The buffer takes the size of the pending datagram, since
            // whatever does not fit is lost.
            while (m_socket->hasPendingDatagrams()) {
                QByteArray d(int(m_socket->pendingDatagramSize()), '\0');
                m_socket->readDatagram(d.data(), d.size());
                append(d);
            }
        });
    }
    void send(const QByteArray &bytes) override
    {
        countSent(std::max<qint64>(0, m_socket->writeDatagram(bytes, m_simAddress, m_simPort)));
    }
    // Datagrams need no connection, so there is no state to ask for.
    bool isConnected() const override { return true; }

private:
    QUdpSocket *m_socket;
    QHostAddress m_simAddress;
    quint16 m_simPort;
};

class PtyClient : public SimTestClient
{
public:
    explicit PtyClient(const QString &path)
    {
        m_port.setPortName(path);
        m_port.setBaudRate(9600);
        connect(&m_port, &QSerialPort::readyRead, this, [this] { append(m_port.readAll()); });
    }
    bool open() { return m_port.open(QIODevice::ReadWrite); }
    void send(const QByteArray &bytes) override
    {
        countSent(std::max<qint64>(0, m_port.write(bytes)));
    }
    bool isConnected() const override { return m_port.isOpen(); }
    bool setBaudRate(int rate) override { return m_port.setBaudRate(rate); }

private:
    QSerialPort m_port;
};

class BridgeClient : public SimTestClient
{
public:
    explicit BridgeClient(QTcpServer *server)
        : m_server(server)
    {
        m_server->setParent(this);
    }
    bool accept()
    {
        // The simulator may have connected while it was starting, so a connection already pending
        // is taken without waiting.
        if (!m_server->hasPendingConnections() &&
            waitUntil([this] { return m_server->hasPendingConnections(); }, 10000) !=
                WaitResult::Satisfied)
            return false;
        // Qt makes this socket a child of the server, which is a child of this client, so it needs
        // no delete of its own.
        m_socket = m_server->nextPendingConnection();
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(m_socket, &QTcpSocket::readyRead, this, [this] { append(m_socket->readAll()); });
        return true;
    }
    void send(const QByteArray &bytes) override
    {
        countSent(std::max<qint64>(0, m_socket->write(bytes)));
    }
    bool isConnected() const override
    {
        // The socket is null until accept() has succeeded.
        return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
    }

private:
    QTcpServer *m_server;
    QTcpSocket *m_socket = nullptr;
};

} // namespace

SimTestClient::~SimTestClient() = default;

// Default for links without a line rate: false says that nothing was set.
bool SimTestClient::setBaudRate(int)
{
    return false;
}

std::vector<KelvoFrame> SimTestClient::frames(bool tagged) const
{
    std::vector<KelvoFrame> out;
    KelvoDecoder decoder;
    // A fresh decoder runs over the whole buffer, so repeated calls give no duplicates, and a
    // frame of which 5 of 9 bytes are here is found by a later call once the rest has come.
    decoder.feed(m_received,
                 [&](QByteArrayView f) { out.push_back(KelvoFrame::decode(f, tagged)); });
    return out;
}

quint64 SimTestClient::crcErrors() const
{
    KelvoDecoder decoder;
    decoder.feed(m_received, [](QByteArrayView) {});
    return decoder.counters().crcErrors;
}

bool SimTestClient::settled(std::chrono::steady_clock::time_point realDeadline) const
{
    // With a 9-byte command taken in and an 8-byte answer still on its way, the first pair is 9
    // and 9 but the second 8 and 0: not settled. The totals are compared, not the buffer's size,
    // because clear() empties the buffer and leaves the totals alone. Both pointers turn null when
    // their object is destroyed, which gives false.
    return m_sim && m_link && m_link->bytesReceived() == m_sentTotal &&
           m_link->bytesSent() == m_receivedTotal && !m_sim->clock().actionDueBefore(realDeadline);
}

bool SimTestClient::waitSettled(const std::function<bool()> &done, int timeoutMs) const
{
    // Fixed once before the wait, so timed actions are judged against the end of this wait and not
    // against a moving time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    m_lastWaitRanOut =
        waitUntil([&] { return done() || settled(deadline); }, timeoutMs) == WaitResult::TimedOut;
    // Settling also ends the wait, so done() decides the result: false with m_lastWaitRanOut false
    // means that nothing more was coming.
    return done();
}

bool SimTestClient::waitForFrames(size_t count, int timeoutMs, bool tagged) const
{
    return waitSettled([&] { return frames(tagged).size() >= count; }, timeoutMs);
}

bool SimTestClient::waitForBytes(qsizetype count, int timeoutMs) const
{
    return waitSettled([&] { return m_received.size() >= count; }, timeoutMs);
}

SimTestClient::Setup SimTestClient::start(LinkKind kind, const std::vector<DeviceConfig> &devices,
                                          const LinkConfig &base)
{
    Setup s;
    SimConfig config;
    config.devices = devices;
    LinkConfig link = base;
    link.kind = kind;
    if (link.name.isEmpty())
        link.name = QStringLiteral("link");
    // Replaces any port in `base`. The bridge and UDP branches below fill in the port of a socket
    // that is already bound.
    link.port = 0;
    QTcpServer *bridge = nullptr;
    QUdpSocket *udp = nullptr;
    if (kind == LinkKind::TcpClient) {
        // Tavro's bridge listens; the simulator connects to it.
        bridge = new QTcpServer;
        if (!bridge->listen(QHostAddress::LocalHost, 0)) {
            ADD_FAILURE() << "bridge: " << bridge->errorString().toStdString();
            delete bridge;
            return s;
        }
        link.port = bridge->serverPort();
    } else if (kind == LinkKind::Udp) {
        // The program binds 127.0.0.1:P and talks to the simulator at
        // 127.0.0.2:P, local port equal to remote port.
        udp = new QUdpSocket;
        // Bound before the simulator starts, because the link needs this port number in its
        // configuration. The two loopback addresses let both ends use the same number.
        if (!udp->bind(QHostAddress::LocalHost, 0)) {
            ADD_FAILURE() << "udp bind failed";
            delete udp;
            return s;
        }
        link.address = QStringLiteral("127.0.0.2");
        link.port = udp->localPort();
    }
    config.links.push_back(link);
    s.sim = std::make_unique<Simulator>(config);
    QString error;
    if (!s.sim->start(&error)) {
        ADD_FAILURE() << "simulator: " << error.toStdString();
        // No client has taken over these sockets yet, so they are freed here; at most one is set,
        // and deleting null does nothing.
        delete bridge;
        delete udp;
        s.sim.reset();
        return s;
    }
    SimLink *simLink = s.sim->link(0);
    switch (kind) {
    case LinkKind::TcpServer: {
        auto *socket = new QTcpSocket;
        // The link was configured with port 0, so the port really in use is asked from the running
        // link.
        socket->connectToHost(QHostAddress::LocalHost, simLink->port());
        s.client = std::make_unique<TcpClient>(socket);
        // Connected on both ends, so the simulator knows its peer.
        if (waitUntil([&] { return s.client->isConnected() && !simLink->peers().empty(); },
                      10000) != WaitResult::Satisfied)
            ADD_FAILURE() << "tcp connect failed";
        break;
    }
    case LinkKind::TcpClient: {
        auto client = std::make_unique<BridgeClient>(bridge);
        if (!client->accept() ||
            waitUntil([&] { return !simLink->peers().empty(); }, 10000) != WaitResult::Satisfied)
            ADD_FAILURE() << "the simulator did not connect to the bridge";
        s.client = std::move(client);
        break;
    }
    case LinkKind::Udp:
        s.client =
            std::make_unique<UdpClient>(udp, QHostAddress(QStringLiteral("127.0.0.2")), link.port);
        break;
    case LinkKind::Pty: {
        // The cast relies on `kind` having been written into the link's configuration above. The
        // path is known only after the start.
        auto client = std::make_unique<PtyClient>(static_cast<PtyLink *>(simLink)->slavePath());
        if (!client->open())
            ADD_FAILURE() << "cannot open the pseudo-terminal";
        s.client = std::move(client);
        break;
    }
    }
    if (s.client) {
        // Set last: until then settled() is false, so no wait can end early on a half-built setup.
        s.client->m_sim = s.sim.get();
        s.client->m_link = simLink;
    }
    return s;
}

// A command that the encoder rejects comes back as an empty array, not as an error.
QByteArray commandBytes(int dst, int cmd, const QByteArray &data, int src)
{
    KelvoEncoder::Command c;
    c.dst = dst;
    c.src = src;
    c.cmd = cmd;
    c.data = data;
    return KelvoEncoder::encodeCommand(c).value_or(QByteArray());
}

// The frame is addressed to the router, and `adr` travels as a separate field with routing
// switched on.
QByteArray routedCommandBytes(int router, int adr, int cmd, const QByteArray &data, int src)
{
    KelvoEncoder::Command c;
    c.dst = router;
    c.src = src;
    c.routing = true;
    c.adr = adr;
    c.cmd = cmd;
    c.data = data;
    return KelvoEncoder::encodeCommand(c).value_or(QByteArray());
}

// Spaces are only for reading: "00 17" gives the two bytes 0x00 and 0x17.
QByteArray hexBytes(const char *hex)
{
    return QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
}
