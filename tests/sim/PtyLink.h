#pragma once

#include "SimLink.h"

#include <QByteArray>

class QSocketNotifier;

namespace kelvosim {

// A pseudo-terminal stands in for a serial line: the simulator owns the
// master side and Tavro opens the slave (slavePath()) as its serial port. The
// simulator keeps a slave descriptor of its own open, so the line stays up
// while Tavro closes and reopens it. The line is peer 1. A device answers only
// when the rate Tavro set on the line equals its own (lineBaudRate()).
class PtyLink : public SimLink
{
    Q_OBJECT
public:
    static constexpr int Peer = 1;

    explicit PtyLink(const LinkConfig &config, QObject *parent = nullptr);
    ~PtyLink() override;

    bool open(QString *error) override;
    void close() override;
    bool isOpen() const override { return m_master >= 0; }
    QString endpoint() const override { return m_slavePath; }
    QString slavePath() const { return m_slavePath; }
    std::vector<int> peers() const override;
    void write(int peer, const QByteArray &bytes) override;
    // Hangs up: the master side closes, Tavro's port reports an error.
    void closePeer(int peer) override;
    int lineBaudRate() const override;

private:
    void readAvailable();
    void flush();

    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QSocketNotifier *m_readNotifier = nullptr;
    QSocketNotifier *m_writeNotifier = nullptr;
    QByteArray m_pending;
};

} // namespace kelvosim
