/*
 * Holds coloured text and, beside it, a journal of edits for a renderer to apply later. Edits that
 * add or cut text record their journal entry before touching m_text, because display counts are
 * worked out from the text as it was. Colours sit in runs keyed by absolute position, so cutting
 * the front moves m_front and leaves the run starts alone. takeJournal hands over the pending
 * edits and leaves an empty list.
 */
#include "MonitorBuffer.h"

#include <algorithm>

namespace {

// Past this many journalled characters a rebuild is cheaper than replaying.
constexpr qsizetype MinJournalChars = 65536;

} // namespace

void MonitorBuffer::append(const QString &text, QRgb colour)
{
    if (text.isEmpty())
        return;
    // A CR already rendered on its own becomes one line break with this LF.
    if (m_text.endsWith(QLatin1Char('\r')) && text.startsWith(QLatin1Char('\n')))
        record({Op::TruncateTail, 1, {}, 0});
    record({Op::Append, 0, text, colour});
    addRun(m_front + m_text.size(), colour);
    m_text += text;
}

void MonitorBuffer::removeFront(qsizetype count)
{
    count = std::min(count, m_text.size());
    if (count <= 0)
        return;
    // A cut between CR and LF counts nothing for the CR, as the LF left behind still shows as the
    // line break: removing 3 characters from "ab" CR LF trims 2 on the display.
    record({Op::TrimFront, displayCount(0, count), {}, 0});
    m_text.remove(0, count);
    m_front += count;
    // Drops runs that no longer cover text, but keeps the last one, which may start before
    // m_front.
    while (m_runs.size() >= 2 && m_runs[1].start <= m_front)
        m_runs.pop_front();
}

void MonitorBuffer::replaceEnd(qsizetype count, const QString &text, QRgb colour)
{
    count = std::min(count, m_text.size());
    if (count > 0) {
        // With a final CR LF and a count of 2 this records 1, the single character the display
        // holds for the break.
        record({Op::TruncateTail, displayCount(m_text.size() - count, m_text.size()), {}, 0});
        m_text.chop(count);
        const qsizetype end = m_front + m_text.size();
        // Runs starting at or past the new end colour nothing now, and the lookups need the starts
        // in ascending order.
        while (!m_runs.empty() && m_runs.back().start >= end)
            m_runs.pop_back();
    }
    append(text, colour);
}

void MonitorBuffer::clear()
{
    m_text.clear();
    m_runs.clear();
    m_front = 0;
    record({Op::Reset, 0, {}, 0});
}

QRgb MonitorBuffer::colourAt(qsizetype index) const
{
    const qsizetype abs = m_front + index;
    // Finds the first run starting after the position, so the one before it covers it. With runs
    // at 0 and 5, position 5 belongs to the second.
    auto it = std::upper_bound(m_runs.begin(), m_runs.end(), abs,
                               [](qsizetype pos, const Run &run) { return pos < run.start; });
    if (it == m_runs.begin())
        return m_runs.empty() ? 0 : m_runs.front().colour;
    return std::prev(it)->colour;
}

QList<MonitorBuffer::Segment> MonitorBuffer::segments(qsizetype from, qsizetype to) const
{
    QList<Segment> out;
    from = std::clamp<qsizetype>(from, 0, m_text.size());
    to = std::clamp<qsizetype>(to, from, m_text.size());
    qsizetype pos = from;
    while (pos < to) {
        const qsizetype abs = m_front + pos;
        auto it = std::upper_bound(m_runs.begin(), m_runs.end(), abs,
                                   [](qsizetype p, const Run &run) { return p < run.start; });
        const QRgb colour = it == m_runs.begin() ? 0 : std::prev(it)->colour;
        // The run found starts beyond abs, so runEnd is past pos and the loop advances.
        const qsizetype runEnd = it == m_runs.end() ? to : std::min(to, it->start - m_front);
        out.append({m_text.mid(pos, runEnd - pos), colour});
        pos = runEnd;
    }
    return out;
}

qsizetype MonitorBuffer::displayCount(qsizetype from, qsizetype to) const
{
    qsizetype pairs = 0;
    const qsizetype size = m_text.size();
    for (qsizetype i = from; i < to; ++i) {
        if (m_text.at(i) == QLatin1Char('\r') && i + 1 < size &&
            m_text.at(i + 1) == QLatin1Char('\n'))
            ++pairs;
    }
    return to - from - pairs;
}

qsizetype MonitorBuffer::displayFromModel(qsizetype pos) const
{
    return displayCount(0, std::clamp<qsizetype>(pos, 0, m_text.size()));
}

qsizetype MonitorBuffer::modelFromDisplay(qsizetype display) const
{
    const qsizetype size = m_text.size();
    qsizetype i = 0;
    // In "ab" CR LF "cd", display position 3 is index 4, the "c". A position past the end gives
    // the text's length.
    for (qsizetype d = 0; i < size && d < display; ++d) {
        if (m_text.at(i) == QLatin1Char('\r') && i + 1 < size &&
            m_text.at(i + 1) == QLatin1Char('\n'))
            i += 2;
        else
            ++i;
    }
    return i;
}

void MonitorBuffer::setJournalling(bool on)
{
    m_journalling = on;
    m_journal.clear();
    m_journalChars = 0;
    // Makes the renderer start from the whole buffer; until this entry is taken, record adds
    // nothing behind it.
    if (on)
        m_journal.append({Op::Reset, 0, {}, 0});
}

QList<MonitorBuffer::Op> MonitorBuffer::takeJournal()
{
    QList<Op> out;
    out.swap(m_journal);
    m_journalChars = 0;
    return out;
}

void MonitorBuffer::record(Op op)
{
    if (!m_journalling)
        return;
    // A pending rebuild reads the buffer as it is then: nothing to add.
    if (!m_journal.isEmpty() && m_journal.front().kind == Op::Reset) {
        if (op.kind != Op::Reset)
            return;
    }
    if (op.kind == Op::Reset) {
        m_journal = {op};
        m_journalChars = 0;
        return;
    }
    m_journalChars += op.text.size();
    // A text of 40000 characters allows 80000 journalled ones; below 32768 the fixed minimum
    // applies. Merged appends count too.
    if (m_journalChars > std::max(2 * m_text.size(), MinJournalChars)) {
        m_journal = {Op{Op::Reset, 0, {}, 0}};
        m_journalChars = 0;
        return;
    }
    if (!m_journal.isEmpty()) {
        Op &last = m_journal.last();
        if (last.kind == op.kind && op.kind == Op::Append && last.colour == op.colour) {
            last.text += op.text;
            return;
        }
        // Only neighbouring entries merge, so the order of edits is kept.
        if (last.kind == op.kind && op.kind != Op::Append) {
            last.count += op.count;
            return;
        }
    }
    m_journal.append(std::move(op));
}

void MonitorBuffer::addRun(qsizetype absStart, QRgb colour)
{
    if (!m_runs.empty() && m_runs.back().colour == colour)
        return;
    if (!m_runs.empty() && m_runs.back().start == absStart)
        m_runs.back().colour = colour;
    else
        m_runs.push_back({absStart, colour});
}
