/*
 * Accepts loopback TCP clients and numbers them from m_nextPeer, which close() does not reset, so
 * a reopened link goes on counting. m_clients is the shared state: accept() fills it, write()
 * looks peers up in it, and taking an entry out marks that peer's end as handled. Sockets are
 * released with deleteLater(), because the removal can happen inside one of their own signals.
 */
#include "TcpServerLink.h"

#include <QNetworkProxy>
#include <QTcpSocket>

#include <algorithm>

namespace kelvosim {

TcpServerLink::TcpServerLink(const LinkConfig &config, QObject *parent)
    : SimLink(config, parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &TcpServerLink::accept);
    // Loopback only: no proxy to look up (the look-up runs a thread of its own).
    m_server.setProxy(QNetworkProxy::NoProxy);
}

TcpServerLink::~TcpServerLink()
{
    close();
}

bool TcpServerLink::open(QString *error)
{
    const QHostAddress address(m_config.address);
    if (!address.isLoopback()) {
        if (error)
            *error = QStringLiteral("%1 is not a loopback address").arg(m_config.address);
        return false;
    }
    if (!m_server.listen(address, m_config.port)) {
        if (error)
            *error = QStringLiteral("cannot listen on %1:%2: %3")
                         .arg(m_config.address)
                         .arg(m_config.port)
                         .arg(m_server.errorString());
        return false;
    }
    return true;
}

void TcpServerLink::close()
{
    m_server.close();
    // The map is copied and emptied first and the handlers are cut before abort(), so no
    // disconnected handler changes the map during the loop or reports a peer.
    const QMap<int, QTcpSocket *> clients = m_clients;
    m_clients.clear();
    for (QTcpSocket *s : clients) {
        s->disconnect(this);
        s->abort();
        s->deleteLater();
    }
}

QString TcpServerLink::endpoint() const
{
    // port() asks the server, so a configured port 0 shows the port the system chose.
    return QStringLiteral("%1:%2").arg(m_config.address).arg(port());
}

std::vector<int> TcpServerLink::peers() const
{
    std::vector<int> out;
    for (auto it = m_clients.cbegin(); it != m_clients.cend(); ++it)
        out.push_back(it.key());
    return out;
}

void TcpServerLink::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        const int peer = m_nextPeer++;
        m_clients.insert(peer, socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, peer] {
            const QByteArray bytes = socket->readAll();
            if (!bytes.isEmpty())
                emit received(peer, bytes);
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket, peer] {
            // remove() returns 0 for a peer already taken out, so its end is reported once.
            if (m_clients.remove(peer) > 0) {
                socket->deleteLater();
                emit peerDisconnected(peer);
            }
        });
        emit peerConnected(peer);
    }
}

void TcpServerLink::write(int peer, const QByteArray &bytes)
{
    // An unknown peer gives a null pointer, and its bytes are dropped.
    if (QTcpSocket *s = m_clients.value(peer))
        countSent(std::max<qint64>(0, s->write(bytes)));
}

void TcpServerLink::closePeer(int peer)
{
    QTcpSocket *s = m_clients.take(peer);
    if (!s)
        return;
    s->disconnect(this);
    // What was written goes out first, then the connection ends orderly.
    connect(s, &QAbstractSocket::disconnected, s, &QObject::deleteLater);
    s->disconnectFromHost();
    // Covers a socket that is already unconnected and will send no further signal. A second
    // deleteLater() does no harm.
    if (s->state() == QAbstractSocket::UnconnectedState)
        s->deleteLater();
    emit peerDisconnected(peer);
}

} // namespace kelvosim
