/*
 * Keeps one outgoing loopback TCP connection going for as long as the link is wanted. open() sets
 * m_wanted and starts a connect; a failure or a disconnect leads to retryLater(), whose
 * single-shot timer comes back to connectNow(). close() and closePeer() clear m_wanted, which is
 * what ends that cycle.
 */
#include "TcpClientLink.h"

#include <QHostAddress>
#include <QNetworkProxy>

#include <algorithm>

namespace kelvosim {

TcpClientLink::TcpClientLink(const LinkConfig &config, QObject *parent)
    : SimLink(config, parent)
{
    m_retry.setSingleShot(true);
    // Loopback only: no proxy to look up.
    m_socket.setProxy(QNetworkProxy::NoProxy);
    connect(&m_retry, &QTimer::timeout, this, &TcpClientLink::connectNow);
    connect(&m_socket, &QTcpSocket::connected, this, [this] { emit peerConnected(Peer); });
    connect(&m_socket, &QTcpSocket::readyRead, this, [this] {
        const QByteArray bytes = m_socket.readAll();
        if (!bytes.isEmpty())
            emit received(Peer, bytes);
    });
    connect(&m_socket, &QTcpSocket::disconnected, this, [this] {
        emit peerDisconnected(Peer);
        retryLater();
    });
    connect(&m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        // A refused or failed connect; a drop of an open one also reports
        // disconnected, which retries by itself.
        if (m_socket.state() == QAbstractSocket::UnconnectedState)
            retryLater();
    });
}

TcpClientLink::~TcpClientLink()
{
    close();
}

bool TcpClientLink::open(QString *error)
{
    if (!QHostAddress(m_config.address).isLoopback()) {
        if (error)
            *error = QStringLiteral("%1 is not a loopback address").arg(m_config.address);
        return false;
    }
    m_wanted = true;
    connectNow();
    return true;
}

void TcpClientLink::close()
{
    // Cleared before abort(), which can emit disconnected at once; retryLater() then finds the
    // link unwanted and leaves the timer alone.
    m_wanted = false;
    m_retry.stop();
    m_socket.abort();
}

bool TcpClientLink::isConnected() const
{
    return m_socket.state() == QAbstractSocket::ConnectedState;
}

QString TcpClientLink::endpoint() const
{
    return QStringLiteral("%1:%2").arg(m_config.address).arg(m_config.port);
}

std::vector<int> TcpClientLink::peers() const
{
    if (isConnected())
        return {Peer};
    return {};
}

void TcpClientLink::connectNow()
{
    // A connect under way or an open connection is left as it is, so a late timer tick cannot
    // disturb it.
    if (!m_wanted || m_socket.state() != QAbstractSocket::UnconnectedState)
        return;
    m_socket.connectToHost(QHostAddress(m_config.address), m_config.port);
}

void TcpClientLink::retryLater()
{
    // An active timer is not restarted, so the first report sets the delay. The wait is at least
    // 10 ms: reconnectMs 0 gives 10, 500 gives 500.
    if (m_wanted && !m_retry.isActive())
        m_retry.start(qMax(10, m_config.reconnectMs));
}

void TcpClientLink::write(int peer, const QByteArray &bytes)
{
    // A failed write returns -1 and counts as 0 bytes.
    if (peer == Peer && isConnected())
        countSent(std::max<qint64>(0, m_socket.write(bytes)));
}

void TcpClientLink::closePeer(int peer)
{
    if (peer != Peer)
        return;
    // The simulator's own close: it stays closed until opened again.
    m_wanted = false;
    m_retry.stop();
    // Pending bytes still go out, unlike with abort() in close().
    m_socket.disconnectFromHost();
}

} // namespace kelvosim
