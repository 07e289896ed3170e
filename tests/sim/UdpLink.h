#pragma once

#include "SimLink.h"

#include <QHostAddress>
#include <QMap>
#include <QUdpSocket>

namespace kelvosim {

// The simulator binds a UDP socket and answers each datagram to its source
// address and port. Every sender is a peer. Binding a second loopback address
// (127.0.0.2) lets Tavro bind its local port equal to the remote port on
// 127.0.0.1.
class UdpLink : public SimLink
{
    Q_OBJECT
public:
    explicit UdpLink(const LinkConfig &config, QObject *parent = nullptr);
    ~UdpLink() override;

    bool open(QString *error) override;
    void close() override;
    bool isOpen() const override { return m_socket.state() == QAbstractSocket::BoundState; }
    QString endpoint() const override;
    quint16 port() const override { return m_socket.localPort(); }
    std::vector<int> peers() const override;
    void write(int peer, const QByteArray &bytes) override;
    // A datagram peer has no connection: it is only forgotten.
    void closePeer(int peer) override;

private:
    struct Peer
    {
        QHostAddress address;
        quint16 port = 0;
    };

    void readAll();
    int peerFor(const QHostAddress &address, quint16 port);

    QUdpSocket m_socket;
    QMap<int, Peer> m_peers;
    int m_nextPeer = 1;
};

} // namespace kelvosim
