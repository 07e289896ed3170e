/*
 * Serves loopback UDP by treating each sender's address and port as a numbered peer. readAll()
 * turns a datagram's source into a number through peerFor(), which adds an entry when none
 * matches, and write() sends to the address stored under that number. Numbers rise with each new
 * peer, so the lowest key in m_peers is the oldest entry still kept.
 */
#include "UdpLink.h"

#include <QNetworkDatagram>
#include <QNetworkProxy>

#include <algorithm>

namespace kelvosim {

namespace {
// Bounds the peers a stream of datagrams from many ports can create.
constexpr int MaxPeers = 64;
} // namespace

UdpLink::UdpLink(const LinkConfig &config, QObject *parent)
    : SimLink(config, parent)
{
    connect(&m_socket, &QUdpSocket::readyRead, this, &UdpLink::readAll);
    // Loopback only: no proxy to look up.
    m_socket.setProxy(QNetworkProxy::NoProxy);
}

UdpLink::~UdpLink()
{
    close();
}

bool UdpLink::open(QString *error)
{
    const QHostAddress address(m_config.address);
    if (!address.isLoopback()) {
        if (error)
            *error = QStringLiteral("%1 is not a loopback address").arg(m_config.address);
        return false;
    }
    if (!m_socket.bind(address, m_config.port)) {
        if (error)
            *error = QStringLiteral("cannot bind %1:%2: %3")
                         .arg(m_config.address)
                         .arg(m_config.port)
                         .arg(m_socket.errorString());
        return false;
    }
    // A configured peer is known before it has sent anything, so write() can address it from the
    // start.
    if (!m_config.peerAddress.isEmpty())
        emit peerConnected(peerFor(QHostAddress(m_config.peerAddress), m_config.peerPort));
    return true;
}

void UdpLink::close()
{
    m_socket.close();
    // m_nextPeer is kept, so peers after a reopen get new numbers.
    m_peers.clear();
}

QString UdpLink::endpoint() const
{
    return QStringLiteral("%1:%2").arg(m_config.address).arg(port());
}

std::vector<int> UdpLink::peers() const
{
    std::vector<int> out;
    for (auto it = m_peers.cbegin(); it != m_peers.cend(); ++it)
        out.push_back(it.key());
    return out;
}

int UdpLink::peerFor(const QHostAddress &address, quint16 port)
{
    for (auto it = m_peers.cbegin(); it != m_peers.cend(); ++it)
        if (it->address.isEqual(address) && it->port == port)
            return it.key();
    // Oldest means created first, not silent longest. With peers 1 to 64 known, a new sender
    // removes 1 and becomes 65; if the first one sends again, it gets a new number.
    if (m_peers.size() >= MaxPeers)
        m_peers.erase(m_peers.begin()); // the oldest is forgotten
    const int peer = m_nextPeer++;
    m_peers.insert(peer, Peer{address, port});
    return peer;
}

void UdpLink::readAll()
{
    while (m_socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket.receiveDatagram();
        if (!datagram.isValid())
            continue;
        // A new peer takes the value m_nextPeer had before the call. With before at 3, a result of
        // 3 is new and a result of 2 was known.
        const int before = m_nextPeer;
        const int peer = peerFor(datagram.senderAddress(), quint16(datagram.senderPort()));
        if (peer >= before)
            emit peerConnected(peer);
        // An empty datagram can still announce its sender, but has no bytes to pass on.
        if (!datagram.data().isEmpty())
            emit received(peer, datagram.data());
    }
}

void UdpLink::write(int peer, const QByteArray &bytes)
{
    const auto it = m_peers.constFind(peer);
    // A forgotten peer has no destination, so nothing is sent.
    if (it != m_peers.constEnd())
        countSent(std::max<qint64>(0, m_socket.writeDatagram(bytes, it->address, it->port)));
}

void UdpLink::closePeer(int peer)
{
    if (m_peers.remove(peer) > 0)
        emit peerDisconnected(peer);
}

} // namespace kelvosim
