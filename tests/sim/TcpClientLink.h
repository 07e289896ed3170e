#pragma once

#include "SimLink.h"

#include <QTcpSocket>
#include <QTimer>

namespace kelvosim {

// The simulator connects to a TCP server (Tavro's bridge) and tries again
// after a failure or the server's close, until the link is closed. While
// connected, the connection is peer 1.
class TcpClientLink : public SimLink
{
    Q_OBJECT
public:
    static constexpr int Peer = 1;

    explicit TcpClientLink(const LinkConfig &config, QObject *parent = nullptr);
    ~TcpClientLink() override;

    bool open(QString *error) override;
    void close() override;
    bool isOpen() const override { return m_wanted; }
    bool isConnected() const;
    QString endpoint() const override;
    quint16 port() const override { return m_config.port; }
    std::vector<int> peers() const override;
    void write(int peer, const QByteArray &bytes) override;
    void closePeer(int peer) override;

private:
    void connectNow();
    void retryLater();

    QTcpSocket m_socket;
    QTimer m_retry;
    bool m_wanted = false;
};

} // namespace kelvosim
