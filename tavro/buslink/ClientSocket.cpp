#include "ClientSocket.h"

#include "KelvoComm.h"
#include "KelvoLink.h"
#include "PortError.h"
#include "SocketErrors.h"
#include "modTcpSettings.h"
#include "modWinsock.h"

#include "ProgramTitle.h"
#include "modDebugOutput.h"

#include <QCoreApplication>
#include <QHostInfo>
#include <QTcpSocket>
#include <QUdpSocket>

#include <utility>

namespace {

bool validPort(qint32 port)
{
    return port >= 0 && port <= 65535;
}

} // namespace

ClientSocket::ClientSocket(KelvoComm &control, QObject *parent)
    : QObject(parent)
    , m_kc(control)
    , m_tcp(new QTcpSocket(this))
    , m_udp(new QUdpSocket(this))
{
    m_tcp->setObjectName(QStringLiteral("Winsock1"));
    m_udp->setObjectName(QStringLiteral("Winsock1"));
    connect(m_tcp, &QTcpSocket::stateChanged, this,
            [this](QAbstractSocket::SocketState s) { onTcpState(s); });
    connect(m_tcp, &QTcpSocket::connected, this, [this] {
        m_state = modWinsock::Connected;
        emit connected();
    });
    connect(m_tcp, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError e) { onTcpError(e); });
    connect(m_tcp, &QTcpSocket::disconnected, this, &ClientSocket::onTcpDisconnected);
    // Input is taken in an event of its own, never inside the socket's
    // signal: a handler that waits there (a reply that starts the
    // configuration program, a box) would hear nothing more, as the socket
    // does not signal again before its signal returns.
    connect(m_tcp, &QTcpSocket::readyRead, this, &ClientSocket::postTcpRead);
    connect(m_tcp, &QTcpSocket::bytesWritten, this, [this] { emit tcpBytesWritten(); });
    // Input is read in slices; what waits beyond this stays with the system,
    // which holds back the peer.
    m_tcp->setReadBufferSize(kReadBufferBytes);
    // A datagram socket signals again only once its datagram was read, so
    // its signal reads at once; the datagrams go on in an event of their own.
    connect(m_udp, &QUdpSocket::readyRead, this, &ClientSocket::onUdpReadyRead);
}

ClientSocket::~ClientSocket()
{
    if (m_lookupId >= 0)
        QHostInfo::abortHostLookup(m_lookupId);
    m_tcp->disconnect(this);
    m_udp->disconnect(this);
}

QString ClientSocket::localIP() const
{
    QHostAddress local;
    if (m_tcp->state() == QAbstractSocket::ConnectedState)
        local = m_tcp->localAddress();
    else if (m_udp->state() == QAbstractSocket::BoundState)
        local = m_udp->localAddress();
    if (local.isNull() || local == QHostAddress::AnyIPv4 || local == QHostAddress::Any)
        return modWinsock::machineAddress();
    bool ok = false;
    const QHostAddress v4(local.toIPv4Address(&ok));
    return ok ? v4.toString() : local.toString();
}

void ClientSocket::WinsockConnect()
{
    WinsockClose();
    // Pending events run before the attempt, as the socket control did.
    QCoreApplication::processEvents();
    const int port = remotePort();
    if (!validPort(port) || port == 0) {
        setError(10049, socketerrors::description(10049));
        return;
    }
    m_state = modWinsock::ResolvingHost;
    m_tcp->connectToHost(remoteHost(), static_cast<quint16>(port));
}

bool ClientSocket::WinsockInitUDP()
{
    WinsockClose();
    const QString localIp = m_settings ? m_settings->winsockLocalIP.trimmed() : QString();
    QHostAddress local = QHostAddress::AnyIPv4;
    try {
        if (!localIp.isEmpty() && !local.setAddress(localIp))
            throw PortError(10049, QStringLiteral("Winsock1"), socketerrors::description(10049));
        if (!validPort(remotePort()))
            throw PortError(10049, QStringLiteral("Winsock1"), socketerrors::description(10049));
        // Exclusive, as the socket control bound: a port in use fails here
        // instead of sharing its datagrams with another program.
        if (!m_udp->bind(local, static_cast<quint16>(remotePort()),
                         QAbstractSocket::DontShareAddress)) {
            const int n = socketerrors::number(m_udp->error());
            throw PortError(n, QStringLiteral("Winsock1"), socketerrors::description(n));
        }
    } catch (const PortError &e) {
        setError(e.number(), e.description());
        m_udp->close();
        showBox(e.errorPart() + QStringLiteral(") in procedure WinsockBind of KelvoComm"));
        return false;
    }
    m_state = modWinsock::Open;
    // A target given by name is looked up now, so the first send finds it.
    QString host;
    int port = 0;
    readUdpTarget(host, port);
    QHostAddress address;
    if (!host.isEmpty())
        resolveUdpHost(host, address);
    return true;
}

void ClientSocket::WinsockClose()
{
    m_closing = true;
    m_tcpPaused = false;
    m_tcpHeld = false;
    m_udpHeld = false;
    m_tcp->abort();
    m_udp->close();
    m_udpInbox.clear();
    m_closing = false;
    m_state = modWinsock::Closed;
}

void ClientSocket::setError(int number, const QString &description)
{
    setLastWinsockError(number, description);
    m_state = modWinsock::Error;
    m_kc.trace(QStringLiteral("Winsock1 error %1 %2\r\n").arg(number).arg(description));
}

void ClientSocket::onTcpState(int state)
{
    switch (state) {
    case QAbstractSocket::HostLookupState:
        m_state = modWinsock::ResolvingHost;
        break;
    case QAbstractSocket::ConnectingState:
        m_state = modWinsock::Connecting;
        break;
    case QAbstractSocket::ConnectedState:
        m_state = modWinsock::Connected;
        break;
    case QAbstractSocket::UnconnectedState:
        // An error or the peer's close stays visible until the next close or
        // connect.
        if (m_state != modWinsock::Error && m_state != modWinsock::Closing)
            m_state = modWinsock::Closed;
        break;
    default:
        break;
    }
}

void ClientSocket::onTcpError(int error)
{
    // The peer's close is reported by the disconnect, not as an error.
    if (error == QAbstractSocket::RemoteHostClosedError)
        return;
    const int n = socketerrors::number(static_cast<QAbstractSocket::SocketError>(error));
    setError(n, socketerrors::description(n));
}

void ClientSocket::onTcpDisconnected()
{
    if (m_closing)
        return;
    if (m_state != modWinsock::Error)
        m_state = modWinsock::Closing;
    emit closedByPeer();
}

void ClientSocket::onTcpReadyRead()
{
    if (m_tcpPaused || m_tcpHeld)
        return;
    m_tcpSlice.resize(KelvoLink::ReceiveSliceBytes);
    const qint64 got = m_tcp->read(m_tcpSlice.data(), m_tcpSlice.size());
    m_tcpSlice.resize(qMax<qint64>(got, 0));
    if (!m_tcpSlice.isEmpty())
        emit tcpBytesReceived(m_tcpSlice);
    postTcpRead();
}

void ClientSocket::postTcpRead()
{
    if (m_tcpReadPosted || m_tcpPaused || m_tcpHeld || m_tcp->bytesAvailable() <= 0)
        return;
    m_tcpReadPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_tcpReadPosted = false;
            onTcpReadyRead();
        },
        Qt::QueuedConnection);
}

qint64 ClientSocket::tcpBytesToWrite() const
{
    return m_tcp->state() == QAbstractSocket::ConnectedState ? m_tcp->bytesToWrite() : 0;
}

void ClientSocket::setTcpReceivingPaused(bool paused)
{
    if (m_tcpPaused == paused)
        return;
    m_tcpPaused = paused;
    postTcpRead();
}

void ClientSocket::setTcpInputHeld(bool held)
{
    if (m_tcpHeld == held)
        return;
    m_tcpHeld = held;
    postTcpRead();
}

void ClientSocket::setUdpInputHeld(bool held)
{
    if (m_udpHeld == held)
        return;
    m_udpHeld = held;
    postUdpDelivery();
}

void ClientSocket::postUdpRead()
{
    if (m_udpReadPosted || !m_udp->hasPendingDatagrams())
        return;
    m_udpReadPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_udpReadPosted = false;
            onUdpReadyRead();
        },
        Qt::QueuedConnection);
}

void ClientSocket::onUdpReadyRead()
{
    // Receivers that fall behind hold the rest in the system; delivery
    // reads on once they have caught up.
    if (m_udpInbox.size() >= kMaxUdpInbox)
        return;
    qint64 taken = 0;
    while (m_udp->hasPendingDatagrams()) {
        if (taken >= KelvoLink::ReceiveSliceBytes) {
            postUdpRead();
            break;
        }
        QByteArray datagram(static_cast<qsizetype>(qMax<qint64>(m_udp->pendingDatagramSize(), 0)),
                            Qt::Uninitialized);
        QHostAddress sender;
        quint16 senderPort = 0;
        const qint64 got =
            m_udp->readDatagram(datagram.data(), datagram.size(), &sender, &senderPort);
        if (got < 0) {
            const int n = socketerrors::number(m_udp->error());
            if (n == PortError::ConnectionReset)
                continue; // an earlier datagram was refused; nothing to read
            showBox(QStringLiteral("Error %1 (%2) in procedure Winsock1_DataArrival of "
                                   "Benutzersteuerelement KelvoComm")
                        .arg(n)
                        .arg(socketerrors::description(n)));
            continue;
        }
        datagram.truncate(static_cast<qsizetype>(got));
        taken += got;
        // Only the device we talk to feeds the decoder (and, through the
        // bridge, its client); anyone else on the network could otherwise
        // inject frames.
        if (!acceptedSender(sender, senderPort)) {
            ++m_foreignDatagrams;
            m_kc.trace(QStringLiteral("Winsock1: datagram from %1:%2 ignored\r\n")
                           .arg(sender.toString())
                           .arg(senderPort));
            continue;
        }
        if (!datagram.isEmpty())
            m_udpInbox.push_back(std::move(datagram));
    }
    postUdpDelivery();
}

void ClientSocket::postUdpDelivery()
{
    if (m_udpDeliveryPosted || m_udpHeld || m_udpInbox.empty())
        return;
    m_udpDeliveryPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_udpDeliveryPosted = false;
            deliverDatagrams();
        },
        Qt::QueuedConnection);
}

void ClientSocket::deliverDatagrams()
{
    // What was read goes on at once (reading took it a slice at a time). A
    // receiver that waits lets later datagrams in; they are delivered inside
    // it, in order, and this loop goes on with what is left. A hold of the
    // receiver keeps the rest here (and, once the inbox is full, in the
    // system) until it is released.
    while (!m_udpHeld && !m_udpInbox.empty()) {
        const QByteArray datagram = std::move(m_udpInbox.front());
        m_udpInbox.pop_front();
        emit datagramReceived(datagram);
    }
    postUdpRead();
}

bool ClientSocket::sendTcp(const QByteArray &bytes)
{
    if (m_tcp->state() != QAbstractSocket::ConnectedState) {
        // Nobody up the send path handles a failed write; the bytes are
        // dropped and the failure kept for the error text.
        setLastWinsockError(PortError::NotConnected,
                            socketerrors::description(PortError::NotConnected));
        m_kc.trace(
            QStringLiteral("Winsock1: not connected, %1 bytes dropped\r\n").arg(bytes.size()));
        return false;
    }
    if (m_tcp->write(bytes) != bytes.size())
        return false;
    m_tcp->flush(); // one frame, one send
    return true;
}

void ClientSocket::txByteWinsockTCP(quint8 b)
{
    if (sendTcp(QByteArray(1, static_cast<char>(b))))
        emit tcpByteSent(b);
}

void ClientSocket::txBytesWinsockTCP(const QByteArray &bytes)
{
    if (sendTcp(bytes))
        emit tcpBytesSent(bytes);
}

void ClientSocket::readUdpTarget(QString &host, int &port) const
{
    if (m_settings) {
        host = m_settings->winsockRemoteHost.trimmed();
        port = m_settings->winsockRemotePort;
    } else {
        host = remoteHost().trimmed();
        port = remotePort();
    }
}

ClientSocket::Lookup ClientSocket::resolveUdpHost(const QString &host, QHostAddress &address)
{
    if (address.setAddress(host))
        return Lookup::Resolved;
    if (host != m_lookupName) {
        // A new name: looked up once, in the background, so a slow or
        // failing name service never holds up the window.
        if (m_lookupId >= 0)
            QHostInfo::abortHostLookup(m_lookupId);
        m_lookupName = host;
        m_resolvedAddress.clear();
        m_lookupFailed = false;
        m_pending.clear();
        m_lookupId = QHostInfo::lookupHost(host, this, &ClientSocket::onLookupDone);
    }
    if (m_lookupFailed)
        return Lookup::Failed;
    if (m_resolvedAddress.isNull())
        return Lookup::Pending;
    address = m_resolvedAddress;
    return Lookup::Resolved;
}

void ClientSocket::onLookupDone(const QHostInfo &info)
{
    if (info.lookupId() != m_lookupId)
        return; // a name that is no longer the target
    m_lookupId = -1;
    for (const QHostAddress &a : info.addresses()) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol) {
            m_resolvedAddress = a;
            break;
        }
    }
    const QList<PendingDatagram> pending = std::exchange(m_pending, {});
    if (m_resolvedAddress.isNull()) {
        // Reported once for this name; later sends to it are dropped quietly
        // until the setting changes.
        m_lookupFailed = true;
        const PortError e(PortError::HostNotFound, QStringLiteral("Winsock1"),
                          socketerrors::description(PortError::HostNotFound));
        setLastWinsockError(e.number(), e.description());
        m_kc.trace(QStringLiteral("Winsock1: host %1 not found, %2 datagrams dropped\r\n")
                       .arg(m_lookupName)
                       .arg(pending.size()));
        showBox(e.errorPart() + QStringLiteral(") in procedure txByteWinsockUDP of KelvoComm"));
        return;
    }
    // What was sent while the name was being looked up goes out now, in
    // order, if the target is still this name.
    for (const PendingDatagram &d : pending) {
        if (sendUdp(d.bytes, d.single) && d.single)
            emit udpByteSent(quint8(d.bytes.at(0)));
    }
}

bool ClientSocket::sendUdp(const QByteArray &bytes, bool single)
{
    try {
        // The target is read from the settings before every send, so a
        // changed setting takes effect at once, without binding again.
        QString host;
        int remotePort = 0;
        readUdpTarget(host, remotePort);
        if (m_settings) {
            setRemoteHost(m_settings->winsockRemoteHost);
            setRemotePort(m_settings->winsockRemotePort);
        }
        if (!validPort(remotePort) || remotePort == 0)
            throw PortError(10049, QStringLiteral("Winsock1"), socketerrors::description(10049));
        QHostAddress address;
        switch (resolveUdpHost(host, address)) {
        case Lookup::Pending:
            if (m_pending.size() < kMaxPendingDatagrams)
                m_pending.append({bytes, single});
            return false;
        case Lookup::Failed:
            setLastWinsockError(PortError::HostNotFound,
                                socketerrors::description(PortError::HostNotFound));
            return false;
        case Lookup::Resolved:
            break;
        }
        if (m_udp->writeDatagram(bytes, address, static_cast<quint16>(remotePort)) !=
            bytes.size()) {
            const int n = socketerrors::number(m_udp->error());
            throw PortError(n, QStringLiteral("Winsock1"), socketerrors::description(n));
        }
        return true;
    } catch (const PortError &e) {
        setLastWinsockError(e.number(), e.description());
        showBox(e.errorPart() + QStringLiteral(") in procedure txByteWinsockUDP of KelvoComm"));
        return false;
    }
}

bool ClientSocket::acceptedSender(const QHostAddress &sender, quint16 senderPort)
{
    if (m_settings && m_settings->winsockAnyUdpSender)
        return true;
    QString host;
    int port = 0;
    readUdpTarget(host, port);
    if (!validPort(port) || port != senderPort)
        return false;
    QHostAddress target;
    if (!target.setAddress(host)) {
        if (host != m_lookupName || m_resolvedAddress.isNull())
            return false;
        target = m_resolvedAddress;
    }
    return target.isEqual(sender, QHostAddress::ConvertV4MappedToIPv4);
}

void ClientSocket::txByteWinsockUDP(quint8 b)
{
    if (sendUdp(QByteArray(1, static_cast<char>(b)), true))
        emit udpByteSent(b);
}

void ClientSocket::txBytesWinsockUDP(const QByteArray &bytes)
{
    sendUdp(bytes, false);
}

void ClientSocket::showBox(const QString &text)
{
    m_kc.showBox(text, programTitle(), 0);
}
