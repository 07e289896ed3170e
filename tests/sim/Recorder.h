#pragma once

#include "RecordEntry.h"

#include <QElapsedTimer>
#include <QObject>

#include <deque>
#include <vector>

namespace kelvosim {

// Keeps every frame and byte run the simulator receives and sends, with a
// monotonic time stamp, so tests can check the exact bytes a program sent and
// the timing of its resends. Bounded: past the limit the oldest entries go.
class Recorder : public QObject
{
    Q_OBJECT
public:
    explicit Recorder(QObject *parent = nullptr);

    // The recorder's clock: ns since it was made.
    qint64 nowNs() const;

    // Stamps the entry with the current time and keeps it.
    void record(RecordEntry entry);

    const std::deque<RecordEntry> &entries() const { return m_entries; }
    // The frames of one direction, oldest first; with a link name only those
    // of that link.
    std::vector<RecordEntry> frames(RecordEntry::Direction direction,
                                    const QString &link = QString()) const;
    // Every received chunk of a link joined: the exact byte stream it got.
    QByteArray receivedBytes(const QString &link = QString()) const;
    void clear();

    void setLimit(int maxEntries);
    int limit() const { return m_limit; }

    // One line per entry for logs and the command line trace:
    // "   12.345 ms  rx tcp#1  frame FD 3F 11 02 ..".
    static QString format(const RecordEntry &entry);

signals:
    void recorded(const kelvosim::RecordEntry &entry);

private:
    QElapsedTimer m_clock;
    std::deque<RecordEntry> m_entries;
    int m_limit = 100000;
};

} // namespace kelvosim
