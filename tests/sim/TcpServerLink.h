#pragma once

#include "SimLink.h"

#include <QMap>
#include <QTcpServer>

class QTcpSocket;

namespace kelvosim {

// The simulator listens; Tavro (or the USB radio stand-in) connects as a
// client. Several clients may be connected; each is a peer.
class TcpServerLink : public SimLink
{
    Q_OBJECT
public:
    explicit TcpServerLink(const LinkConfig &config, QObject *parent = nullptr);
    ~TcpServerLink() override;

    bool open(QString *error) override;
    void close() override;
    bool isOpen() const override { return m_server.isListening(); }
    QString endpoint() const override;
    quint16 port() const override { return m_server.serverPort(); }
    std::vector<int> peers() const override;
    void write(int peer, const QByteArray &bytes) override;
    void closePeer(int peer) override;

private:
    void accept();

    QTcpServer m_server;
    QMap<int, QTcpSocket *> m_clients;
    int m_nextPeer = 1;
};

} // namespace kelvosim
