/*
 * Takes one client at a time through an event-driven cycle: serveNext fetches a pending
 * connection, onReadyRead collects bytes until handleRequest can have a reply built and written,
 * and onBytesWritten ends the connection once the bytes have left. A set m_client means the server
 * is busy; m_handled and m_replying tell which phase that client is in. The tick timer enforces
 * the time limits while a client is present. When a client ends other than through stop, serveNext
 * is queued again, so waiting clients get their turn.
 */
#include "HttpFileServer.h"

#include "AnsiCodec.h"
#include "ErrorText.h"
#include "HttpReplyBuilder.h"
#include "HttpRequest.h"
#include "SocketErrors.h"
#include "WaitUntil.h"
#include "modWinsock.h"

#include <QDateTime>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

HttpFileServer::HttpFileServer(HttpReplyBuilder &builder, const WaitClock *clock, QObject *parent)
    : QObject(parent)
    , m_builder(builder)
    , m_clock(clock)
    , m_server(new QTcpServer(this))
    , m_tick(new QTimer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &HttpFileServer::serveNext);
    connect(m_tick, &QTimer::timeout, this, &HttpFileServer::onTick);
}

HttpFileServer::~HttpFileServer()
{
    stop();
}

qint64 HttpFileServer::nowMs() const
{
    return m_clock ? m_clock->nowMs() : QDateTime::currentMSecsSinceEpoch();
}

bool HttpFileServer::startServer()
{
    // A QTcpServer that already listens refuses a second listen, so the old listener and its
    // client go first.
    stop();
    if (!m_server->listen(m_config.address, m_config.port)) {
        const int number = socketerrors::number(m_server->serverError());
        emit stateChanged();
        emit startFailed(number, m_server->errorString());
        return false;
    }
    emit stateChanged();
    return true;
}

void HttpFileServer::stop()
{
    m_tick->stop();
    if (m_client) {
        QTcpSocket *client = m_client;
        // Cleared and disconnected before the abort, which can emit disconnected at once; the
        // handler must not take this for a served client ending and queue the next one.
        m_client = nullptr;
        client->disconnect(this);
        client->abort();
        client->deleteLater();
    }
    m_server->close();
    while (m_server->hasPendingConnections())
        delete m_server->nextPendingConnection();
}

int HttpFileServer::socketState() const
{
    // A client outranks the listener, which goes on listening while the client is served.
    if (m_client)
        return modWinsock::Connected;
    return m_server->isListening() ? modWinsock::Listening : modWinsock::Closed;
}

quint16 HttpFileServer::serverPort() const
{
    return m_server->isListening() ? m_server->serverPort() : 0;
}

QString HttpFileServer::localAddressText() const
{
    if (m_client)
        return m_client->localAddress().toString();
    const QHostAddress a = m_server->isListening() ? m_server->serverAddress() : m_config.address;
    // A wildcard listener has no single address to show, so the one from modWinsock stands in.
    if (a == QHostAddress::Any || a == QHostAddress::AnyIPv4 || a == QHostAddress::AnyIPv6)
        return modWinsock::machineAddress();
    return a.toString();
}

QString HttpFileServer::remoteAddressText() const
{
    return m_client ? m_client->peerAddress().toString() : QString();
}

void HttpFileServer::serveNext()
{
    // newConnection also comes while a client is served; the new connection then stays pending
    // until the current one has ended.
    if (m_client || !m_server->hasPendingConnections())
        return;
    QTcpSocket *client = m_server->nextPendingConnection();
    m_client = client;
    // Left over from the previous client, this state would be applied to the new one: with
    // m_handled still true its request would be thrown away unread.
    m_received.clear();
    m_handled = false;
    m_replying = false;
    m_connectedAt = m_lastDataAt = nowMs();
    connect(client, &QTcpSocket::readyRead, this, &HttpFileServer::onReadyRead);
    connect(client, &QTcpSocket::bytesWritten, this, &HttpFileServer::onBytesWritten);
    connect(client, &QTcpSocket::disconnected, this, [this, client] {
        if (client == m_client)
            finishConnection();
    });
    connect(client, &QTcpSocket::errorOccurred, this,
            [this, client](QAbstractSocket::SocketError error) {
                // After a close by the other side disconnected follows, and that handler ends the
                // connection without an error entry.
                if (client != m_client || error == QAbstractSocket::RemoteHostClosedError)
                    return;
                const int number = socketerrors::number(error);
                emit logEntry(QStringLiteral("WINSOCK ERROR ") + QString::number(number),
                              socketerrors::description(number), QStringLiteral("sckServer"));
                finishConnection();
            });
    emit stateChanged();
    emit logEntry(QStringLiteral("ConnectionRequest, RemoteHostIP : "),
                  client->peerAddress().toString(), QString());
    m_tick->start(m_config.tickMs);
    // Bytes that came before readyRead was connected raise no signal of their own here.
    if (client->bytesAvailable() > 0)
        onReadyRead();
}

void HttpFileServer::onReadyRead()
{
    QTcpSocket *client = m_client;
    if (!client)
        return;
    if (m_handled) {
        // One request per connection: what follows is not read.
        client->readAll();
        return;
    }
    // Reads at most one byte over the limit: that byte proves the request too long, while exactly
    // 16384 bytes still pass. With 16000 held, up to 385 more are read.
    m_received += client->read(HttpRequest::MaxRequestBytes + 1 - m_received.size());
    m_lastDataAt = nowMs();
    if (m_received.size() > HttpRequest::MaxRequestBytes) {
        emit logEntry(QStringLiteral("Request too long, closed : "),
                      client->peerAddress().toString(), QString());
        finishConnection();
        return;
    }
    if (HttpRequest::arrival(m_received) == HttpRequest::Arrival::Complete)
        handleRequest();
}

void HttpFileServer::onTick()
{
    if (!m_client) {
        m_tick->stop();
        return;
    }
    const qint64 now = nowMs();
    // With the default times a bare request line is answered 200 ms after its last data, noticed
    // at the following 100 ms tick.
    if (!m_handled && HttpRequest::arrival(m_received) == HttpRequest::Arrival::RequestLine &&
        now - m_lastDataAt >= m_config.requestLineQuietMs) {
        handleRequest();
        return;
    }
    if (m_replying && now - m_replyStartedAt >= m_config.replyTimeoutMs) {
        emit logEntry(QStringLiteral("Reply timeout, closed : "),
                      m_client->peerAddress().toString(), QString());
        // Not finishConnection: its disconnectFromHost would wait for the unsent bytes, which a
        // client that does not read never takes. The abort drops them.
        QTcpSocket *client = m_client;
        m_client = nullptr;
        client->disconnect(this);
        client->abort();
        client->deleteLater();
        m_tick->stop();
        emit stateChanged();
        QTimer::singleShot(0, this, &HttpFileServer::serveNext);
        return;
    }
    // Counted from the connection and not from the last data, so a slow trickle of bytes gains no
    // time. It also closes a client whose request failed, since m_replying is false then.
    if (!m_replying && now - m_connectedAt >= m_config.requestTimeoutMs) {
        emit logEntry(QStringLiteral("Request timeout, closed : "),
                      m_client->peerAddress().toString(), QString());
        finishConnection();
    }
}

void HttpFileServer::handleRequest()
{
    // Set before anything is emitted: a slot that runs an event loop could let onTick or
    // onReadyRead in again and handle the request twice.
    m_handled = true;
    emit logEntry(QStringLiteral("Clients Http Header : "), ansi::toText(m_received), QString());
    const HttpReplyBuilder::Reply reply = m_builder.buildReply(m_received);
    if (!reply.ok) {
        // No reply: the connection stays until the client closes it or its
        // time runs out.
        emit requestFailed(reply.errorNumber, errortext::description(reply.errorNumber));
        return;
    }
    QTcpSocket *client = m_client;
    if (!client)
        return;
    m_requestPath = reply.logPath;
    // Set before the write, because onBytesWritten ignores progress while this is false.
    m_replying = true;
    m_replyStartedAt = nowMs();
    client->write(reply.body + QByteArray(ReplyEnd));
    emit logEntry(QStringLiteral("Start reply"), QString(), m_requestPath);
    // What the connection takes goes out now rather than on the next pass of
    // the event loop; a reply that went out whole ends the connection here.
    if (m_client)
        m_client->flush();
    // The flush may already have ended the connection through bytesWritten, hence the second look
    // at m_client.
    if (m_client && m_client->bytesToWrite() == 0)
        onBytesWritten();
}

void HttpFileServer::onBytesWritten()
{
    // The signal comes for each portion written; the reply counts as sent when nothing is left in
    // the buffer.
    if (!m_client || !m_replying || m_client->bytesToWrite() > 0)
        return;
    m_replying = false;
    emit logEntry(QStringLiteral("event"), QString(), QStringLiteral("sckServer_SendComplete"));
    finishConnection();
}

void HttpFileServer::finishConnection()
{
    m_tick->stop();
    QTcpSocket *client = m_client;
    m_client = nullptr;
    if (client) {
        // Cut before the close, so that a disconnected emitted by it does not lead back in here.
        client->disconnect(this);
        // Unread input would make the system reset the connection instead
        // of closing it, and the client could lose the end of the reply.
        client->readAll();
        client->disconnectFromHost();
        // With nothing left to send the socket can be unconnected already; disconnected has then
        // been emitted and would never trigger the deletion, so it is requested directly.
        if (client->state() == QAbstractSocket::UnconnectedState)
            client->deleteLater();
        else
            connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    }
    emit stateChanged();
    // The next waiting client.
    QTimer::singleShot(0, this, &HttpFileServer::serveNext);
}
