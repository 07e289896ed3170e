#pragma once

#include "SimConfig.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <vector>

namespace kelvosim {

class SharedTime;

// One way to reach the simulated bus: a TCP server, a TCP client, a UDP
// socket or a pseudo-terminal. A link knows its peers (connections, datagram
// senders, the one line of a pseudo-terminal) by number; what a peer sends is
// reported with its number and replies go back to it. Every socket binds to a
// loopback address.
class SimLink : public QObject
{
    Q_OBJECT
public:
    explicit SimLink(const LinkConfig &config, QObject *parent = nullptr);

    const QString &name() const { return m_config.name; }
    LinkKind kind() const { return m_config.kind; }
    const LinkConfig &config() const { return m_config; }
    Faults &faults() { return m_config.faults; }

    // Opens the link; on failure `error` says why. A TCP client link counts as
    // open while it tries to connect.
    virtual bool open(QString *error) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Where Tavro reaches it: "127.0.0.1:2101", "/dev/pts/4".
    virtual QString endpoint() const = 0;
    // The local port after open (0 for a pseudo-terminal).
    virtual quint16 port() const { return 0; }

    virtual std::vector<int> peers() const = 0;
    bool hasPeer(int peer) const;
    virtual void write(int peer, const QByteArray &bytes) = 0;
    // The simulator drops the peer's connection (a pseudo-terminal hangs up).
    virtual void closePeer(int peer) = 0;

    // The line rate Tavro has set, for links that have one (pseudo-terminal);
    // 0 otherwise. On other links a test may set one: a USB-to-serial
    // converter's rate register, coupled so, makes devices at other rates
    // answer garbage as on a real line.
    virtual int lineBaudRate() const { return m_lineRate; }
    void setLineBaudRate(int rate) { m_lineRate = rate; }

    // The time shared with the program under test (set before open): a link
    // that can tell that bytes wait on it unread lets it know, and reads and
    // hands on what it receives as the simulator's work.
    void shareTime(SharedTime *time) { m_time = time; }

    // Bytes taken from the line and handed on, and bytes given to the line to
    // send, since the link was made: a test's client compares them with its
    // own counts to tell that nothing is on its way in either direction.
    qint64 bytesReceived() const { return m_bytesReceived; }
    qint64 bytesSent() const { return m_bytesSent; }

signals:
    void received(int peer, const QByteArray &bytes);
    void peerConnected(int peer);
    void peerDisconnected(int peer);

protected:
    // What write() took to send (negative: queued bytes dropped again); the
    // shared time hears of it as bytes on their way to the program.
    void countSent(qint64 count);

    LinkConfig m_config;
    int m_lineRate = 0;
    SharedTime *m_time = nullptr;

private:
    qint64 m_bytesReceived = 0;
    qint64 m_bytesSent = 0;
};

} // namespace kelvosim
