/*
 * Stamps each entry as it arrives, appends it to a bounded deque and then signals it. The queries
 * walk that deque from oldest to newest and return copies, so their results outlive later
 * trimming.
 */
#include "Recorder.h"

namespace kelvosim {

Recorder::Recorder(QObject *parent)
    : QObject(parent)
{
    m_clock.start();
}

qint64 Recorder::nowNs() const
{
    return m_clock.nsecsElapsed();
}

void Recorder::record(RecordEntry entry)
{
    // Overwrites whatever time the caller set, so entries stay in time order.
    entry.timeNs = nowNs();
    // A socket read hands its bytes over in the socket's block; kept as they
    // are, a few bytes would hold the whole block as long as the entry.
    entry.bytes.squeeze();
    entry.frame.squeeze();
    // The limit is at least 1, so trimming from the front never removes the entry just added and
    // back() below is valid.
    m_entries.push_back(std::move(entry));
    while (int(m_entries.size()) > m_limit)
        m_entries.pop_front();
    // Slots called directly get a reference into the deque; it dangles once a slot calls clear().
    emit recorded(m_entries.back());
}

std::vector<RecordEntry> Recorder::frames(RecordEntry::Direction direction,
                                          const QString &link) const
{
    std::vector<RecordEntry> out;
    for (const RecordEntry &e : m_entries)
        if (e.isFrame(direction) && (link.isEmpty() || e.link == link))
            out.push_back(e);
    return out;
}

// Joins only entries of kind Bytes: a received frame repeats bytes that came in a chunk, and
// adding it would double them.
QByteArray Recorder::receivedBytes(const QString &link) const
{
    QByteArray out;
    for (const RecordEntry &e : m_entries)
        if (e.direction == RecordEntry::Direction::Received && e.kind == RecordEntry::Kind::Bytes &&
            (link.isEmpty() || e.link == link))
            out.append(e.bytes);
    return out;
}

// The clock runs on, so times after a clear still count from construction.
void Recorder::clear()
{
    m_entries.clear();
}

void Recorder::setLimit(int maxEntries)
{
    // A limit of 0 or less becomes 1.
    m_limit = qMax(1, maxEntries);
    while (int(m_entries.size()) > m_limit)
        m_entries.pop_front();
}

QString Recorder::format(const RecordEntry &entry)
{
    // Indexed by the value of Kind, so the names must keep the order of that enum.
    static const char *const kinds[] = {"bytes", "frame", "ascii", "connected", "disconnected"};
    QString line =
        QStringLiteral("%1 ms  %2 %3#%4  %5")
            .arg(entry.timeMs(), 10, 'f', 3)
            .arg(entry.direction == RecordEntry::Direction::Received ? QStringLiteral("rx")
                                                                     : QStringLiteral("tx"))
            .arg(entry.link)
            .arg(entry.peer)
            .arg(QLatin1String(kinds[int(entry.kind)]));
    if (!entry.bytes.isEmpty())
        line += QLatin1Char(' ') + QString::fromLatin1(entry.bytes.toHex(' ').toUpper());
    if (entry.kind == RecordEntry::Kind::Frame && !entry.intact)
        line += QStringLiteral("  (bad CRC)");
    if (!entry.note.isEmpty())
        line += QStringLiteral("  (") + entry.note + QLatin1Char(')');
    return line;
}

} // namespace kelvosim
