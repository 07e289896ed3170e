/*
 * Relays raw bytes between one TCP client and the bus link. Client bytes are read a slice at a
 * time and emitted as clientBytes; bytes from the transport reach forwardToServerClient and are
 * written to the client. m_state follows the connection: it gates the forwarding and supplies the
 * caption. startServer is the common way back to listening after a disconnect, a socket error or
 * an overfull client queue, and it drops the client first. Holding either side back needs a link
 * from setLink; without one only the upper limit on the client's queue applies.
 */
#include "ServerBridge.h"

#include "KelvoComm.h"
#include "KelvoLink.h"
#include "KelvoTransportHost.h"
#include "PortError.h"
#include "SocketErrors.h"
#include "modTcpSettings.h"
#include "modWinsock.h"

#include "ProgramTitle.h"
#include "modDebugOutput.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace {

constexpr quint8 kStopByte = 0xFE;

QString addressText(const QHostAddress &address)
{
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    return ok ? QHostAddress(v4).toString() : address.toString();
}

} // namespace

ServerBridge::ServerBridge(KelvoComm &control, QObject *parent)
    : QObject(parent)
    , m_kc(control)
{
    m_timerServer.setInterval(kTimerServerMs);
    connect(&m_timerServer, &QTimer::timeout, this, &ServerBridge::timerServerTick);
    connect(&m_kc, &KelvoComm::transportBytesReceived, this, &ServerBridge::forwardToServerClient);
}

ServerBridge::~ServerBridge()
{
    // The timer and the client's signals are cut first, so that the closing socket cannot call
    // back into a bridge that is being destroyed.
    m_timerServer.stop();
    if (m_client)
        m_client->disconnect(this);
}

void ServerBridge::setLink(KelvoLink *link)
{
    // Null is allowed and just detaches the old link. The bridge neither owns nor guards the
    // pointer, so whoever destroys the link has to replace it here first.
    if (m_link)
        m_link->disconnect(this);
    m_link = link;
    if (m_link)
        connect(m_link, &KelvoLink::backlogShrunk, this, &ServerBridge::onLinkBacklogShrunk);
}

qint64 ServerBridge::clientBytesHeld() const
{
    return m_client ? m_client->bytesAvailable() + m_client->bytesToWrite() : 0;
}

void ServerBridge::setServerMode(bool on)
{
    // Set before startServer runs, which does not listen while the mode is off. Switching on a
    // second time does nothing more, because m_server already exists.
    m_st.serverMode = on;
    try {
        if (on && !m_server) {
            m_server = new QTcpServer(this);
            m_server->setMaxPendingConnections(1);
            connect(m_server, &QTcpServer::newConnection, this, &ServerBridge::onNewConnection);
            // A failed accept leaves the server no longer accepting; like an
            // error of the client's connection it starts listening again.
            connect(m_server, &QTcpServer::acceptError, this,
                    [this](QAbstractSocket::SocketError e) { onSocketError(e); });
            startServer();
            m_timerServer.start();
        }
        if (!on) {
            m_timerServer.stop();
            if (m_server) {
                stopServer();
                // Deleted later, so a call that comes from one of the server's own signals can
                // still return through it.
                m_server->deleteLater();
                m_server = nullptr;
            }
            setCaption(QString());
        }
    } catch (const PortError &e) {
        showBox(e.errorPart() + QStringLiteral(") in procedure ServerMode of KelvoComm"), 0);
    }
}

QHostAddress ServerBridge::listenAddress() const
{
    const QString text =
        m_settings ? m_settings->winsockServerAddress.trimmed() : QStringLiteral("127.0.0.1");
    QHostAddress address;
    if (text.isEmpty() || !address.setAddress(text)) {
        // An empty entry falls back silently; text that is no address is traced as well.
        if (!text.isEmpty())
            m_kc.trace(QStringLiteral("server address not understood, using 127.0.0.1\r\n"));
        return QHostAddress::LocalHost;
    }
    return address;
}

void ServerBridge::startServer()
{
    if (!m_server)
        return;
    // The client goes even when the listener is kept, so a restart ends its connection in either
    // case.
    dropClient();
    const qint32 localPort = LocalPort();
    const QHostAddress address = listenAddress();
    // LocalPort or the address may have changed since the server last
    // started; a listener on the right ones keeps its queue of waiting
    // clients.
    if (m_server->isListening() &&
        (m_server->serverAddress() != address ||
         (localPort != 0 && m_server->serverPort() != localPort) || localPort == 80)) {
        m_server->close();
    }
    // A listener on an earlier port was closed just above, so the refusal leaves nothing
    // listening.
    if (localPort == 80) {
        m_state = modWinsock::Closed;
        if (m_settings)
            m_settings->winsockServer = false;
        showBox(QStringLiteral("Do not use Port 80 for the TCP-Server !\r\nServer disabled."),
                MsgBox::OkOnly);
        return;
    }
    if (!ServerMode()) {
        m_state = modWinsock::Closed;
        return;
    }
    if (!m_server->isListening()) {
        // Checked before the cast to quint16, which would turn 65536 into 0 and let the system
        // choose a port.
        if (localPort < 0 || localPort > 65535) {
            m_state = modWinsock::Closed;
            throw PortError(PortError::InvalidPropertyValue, QStringLiteral("Winsock2"),
                            QStringLiteral("Invalid property value"));
        }
        if (!m_server->listen(address, static_cast<quint16>(localPort))) {
            m_state = modWinsock::Closed;
            const int n = socketerrors::number(m_server->serverError());
            throw PortError(n, QStringLiteral("Winsock2"), socketerrors::description(n));
        }
    }
    m_state = modWinsock::Listening;
    // Needed for a listener that was kept after a failed accept; on a fresh one it changes
    // nothing.
    m_server->resumeAccepting();
}

void ServerBridge::stopServer()
{
    dropClient();
    if (m_server)
        m_server->close();
    m_state = modWinsock::Closed;
}

quint16 ServerBridge::listeningPort() const
{
    return m_server && m_server->isListening() ? m_server->serverPort() : 0;
}

void ServerBridge::dropClient()
{
    if (!m_client)
        return;
    QTcpSocket *client = m_client;
    // The order matters. m_client is cleared first so that nothing called from here finds the old
    // client, and the link is released because no write to this client will release it any more.
    // The signals are cut before abort, whose disconnected signal would otherwise run
    // onClientDisconnected and enter startServer again. The socket is deleted later because this
    // may run inside one of its own signals.
    m_client = nullptr;
    holdLink(false);
    client->disconnect(this);
    client->abort();
    client->deleteLater();
}

void ServerBridge::onNewConnection()
{
    while (m_server && m_server->hasPendingConnections()) {
        QTcpSocket *client = m_server->nextPendingConnection();
        if (!client)
            return;
        if (m_client) {
            // One client at a time. A further one is closed at once, unread:
            // commands it queued meanwhile would otherwise reach the bus
            // long after it sent them, once the first client has gone.
            m_kc.trace(QStringLiteral("server: client %1 refused, another one is connected\r\n")
                           .arg(addressText(client->peerAddress())));
            client->abort();
            client->deleteLater();
            continue;
        }
        takeClient(client);
    }
}

void ServerBridge::takeClient(QTcpSocket *client)
{
    m_client = client;
    // What the client sends beyond this waits in the system, holding it back.
    client->setReadBufferSize(kBacklogBytes);
    connect(client, &QTcpSocket::readyRead, this, &ServerBridge::onClientReadyRead);
    connect(client, &QTcpSocket::bytesWritten, this, &ServerBridge::onClientBytesWritten);
    connect(client, &QTcpSocket::disconnected, this, &ServerBridge::onClientDisconnected);
    connect(client, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError e) { onSocketError(e); });
    m_state = modWinsock::Connected;
    m_kc.trace(
        QStringLiteral("server: client %1 connected\r\n").arg(addressText(client->peerAddress())));
    // Bytes that came with the connection are read now.
    if (client->bytesAvailable() > 0)
        onClientReadyRead();
}

void ServerBridge::onClientReadyRead()
{
    if (!m_client)
        return;
    // The transport is behind: the client waits until it has caught up.
    if (m_link && m_link->bytesToWrite() > kBacklogBytes)
        return;
    // One slice per call keeps a busy client from holding up the event loop; postClientRead
    // arranges for the next.
    const QByteArray data = m_client->read(KelvoLink::ReceiveSliceBytes);
    if (data.isEmpty())
        return;
    // Posted before the emit, so the remaining bytes get their turn even when passing on this
    // slice throws.
    postClientRead();
    try {
        emit clientBytes(data);
    } catch (const PortError &e) {
        showBox(e.errorPart() + QStringLiteral(") in procedure sckServer_DataArrival of KelvoComm"),
                0);
        return;
    }
    // Called once per slice, however many stop bytes it holds, and not at all when passing the
    // slice on failed.
    if (data.contains(static_cast<char>(kStopByte)) && m_host)
        m_host->startUhr(true);
}

// Bytes left in the socket's buffer raise no new readyRead, so the next read is queued here. The
// flag keeps it to one queued read at a time, although readyRead and a shrinking backlog may both
// ask for one. It is cleared before the read, so that the read can queue its successor.
void ServerBridge::postClientRead()
{
    if (m_clientReadPosted || !m_client || m_client->bytesAvailable() <= 0)
        return;
    m_clientReadPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_clientReadPosted = false;
            onClientReadyRead();
        },
        Qt::QueuedConnection);
}

// Wakes a client that onClientReadyRead left unread because the link was behind. The limits fit
// together: 65537 queued bytes stop the reading, 65536 let it go on.
void ServerBridge::onLinkBacklogShrunk()
{
    if (m_client && m_link && m_link->bytesToWrite() <= kBacklogBytes)
        postClientRead();
}

// Releases the hold that forwardToServerClient puts on the link, once the client's queue is back
// to 65536 bytes or less.
void ServerBridge::onClientBytesWritten()
{
    if (m_client && m_client->bytesToWrite() <= kBacklogBytes)
        holdLink(false);
}

void ServerBridge::holdLink(bool hold)
{
    // Passes on changes only, so the frequent calls from onClientBytesWritten cost nothing while
    // the link is not held.
    if (hold == m_linkHeld || !m_link)
        return;
    m_linkHeld = hold;
    m_link->setReceivingPaused(hold);
}

void ServerBridge::onClientDisconnected()
{
    // Leaving Connected stops the forwarding at once, while m_client still points to the closed
    // socket; startServer drops it below.
    m_state = modWinsock::Closing;
    setCaption(serverCaption());
    // The timer compares with what the caption shows; a client that came and
    // went between two ticks would otherwise leave "Closing" standing.
    setLastServerState(m_state);
    try {
        // setCaption hands control to the host, which may have stopped or restarted the server
        // meanwhile; the state is therefore tested again.
        if (m_state == modWinsock::Closing)
            startServer();
    } catch (const PortError &e) {
        m_kc.trace(QStringLiteral("server: ") + e.errorPart() + QStringLiteral(")\r\n"));
    }
}

// Takes both the client's errors and failed accepts. Either way startServer drops the client and
// tries to listen; a failure there is traced, not shown in a box.
void ServerBridge::onSocketError(int error)
{
    // The client's close is handled by its disconnect.
    if (error == QAbstractSocket::RemoteHostClosedError)
        return;
    m_kc.trace(QStringLiteral("server: socket error %1\r\n").arg(error));
    try {
        startServer();
    } catch (const PortError &e) {
        m_kc.trace(QStringLiteral("server: ") + e.errorPart() + QStringLiteral(")\r\n"));
    }
}

void ServerBridge::forwardToServerClient(const QByteArray &bytes)
{
    if (!m_server || !m_client || m_state != modWinsock::Connected)
        return;
    // A write to a client that has reset its connection fails, and the
    // socket ends the connection inside the call: its disconnect drops the
    // client before the call returns. After each call the client is the
    // one written to, or it is gone.
    const QPointer<QTcpSocket> client = m_client;
    client->write(bytes);
    if (m_client != client)
        return;
    client->flush();
    if (m_client != client)
        return;
    const qint64 queued = client->bytesToWrite();
    // Tested before the hold below: a queue above 4194304 bytes means that holding did not help or
    // was not possible.
    if (queued > kMaxClientQueueBytes) {
        // A transport that cannot wait, and a client that does not read.
        m_kc.trace(QStringLiteral("server: client %1 dropped, %2 bytes not read\r\n")
                       .arg(addressText(client->peerAddress()))
                       .arg(queued));
        dropClient();
        // Set by hand because dropClient has cut the disconnect signal that would have done it.
        m_state = modWinsock::Closing;
        try {
            startServer();
        } catch (const PortError &e) {
            m_kc.trace(QStringLiteral("server: ") + e.errorPart() + QStringLiteral(")\r\n"));
        }
        return;
    }
    if (queued > kBacklogBytes && m_link && m_link->canPauseReceiving())
        holdLink(true);
}

QString ServerBridge::serverCaption() const
{
    QString local;
    // The local address comes from the most exact source at hand: the client's own connection,
    // then a listener on one address. A listener on all addresses names none, so machineAddress
    // stands in; with no listener the configured address is shown.
    if (m_client && m_state == modWinsock::Connected)
        local = addressText(m_client->localAddress());
    else if (m_server && m_server->isListening() &&
             m_server->serverAddress() != QHostAddress::Any &&
             m_server->serverAddress() != QHostAddress::AnyIPv4)
        local = addressText(m_server->serverAddress());
    else if (m_server && m_server->isListening())
        local = modWinsock::machineAddress();
    else
        local = addressText(listenAddress());
    QString caption = programTitle() + QStringLiteral("-TCP(") + QString::number(LocalPort()) +
                      QLatin1Char('/') + local + QStringLiteral("):") +
                      modWinsock::winsockStateText(m_state);
    if (m_state == modWinsock::Connected && m_client)
        caption += QStringLiteral(" [") + addressText(m_client->peerAddress()) + QLatin1Char(']');
    return caption;
}

void ServerBridge::timerServerTick()
{
    if (!ServerMode() || !m_server)
        return;
    // The last state starts at -1, which no socket state uses, so the first tick sets the caption.
    if (m_state != lastServerState()) {
        setLastServerState(m_state);
        setCaption(serverCaption());
    }
}

void ServerBridge::setCaption(const QString &caption)
{
    if (m_host)
        m_host->setCaption(caption);
}

void ServerBridge::showBox(const QString &text, int style)
{
    m_kc.showBox(text, programTitle(), style);
}
