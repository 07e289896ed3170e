/*
 * Keeps the table of listed tags and counts each read against it. buildTable fills both the table
 * and the hash that findTagBoxIndex searches; countTagInBox then resolves the reader and the
 * serial number, raises the counters of the entry and tells the listener. Index 0 stands for "not
 * listed" and reader 0 for "unknown", so both lookups answer 0 where nothing matches.
 */
#include "modTagBoxes.h"

#include <algorithm>
#include <limits>

namespace {

constexpr quint8 ReaderBitsMask = 0x38;
constexpr int ReaderBitsShift = 3;

// Counters stop at their maximum instead of wrapping to a negative count.
void addOne(qint32 &counter)
{
    if (counter < std::numeric_limits<qint32>::max())
        ++counter;
}

} // namespace

modTagBoxes::modTagBoxes()
    : tagBoxTable(1)
{}

qint16 modTagBoxes::groupNumber(const QString &text)
{
    // The numeric value of the text's leading number (sign, digits); a text
    // without one is 0. Rounded into 16 bits by saturating.
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        negative = t[i++] == u'-';
    qint64 v = 0;
    for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i) {
        v = v * 10 + (t[i].unicode() - u'0');
        // Capping after each digit keeps v from overflowing on long input. 40000 lies outside 16
        // bits, so the clamp below still saturates: "99999" gives 32767 and "-99999" gives -32768.
        if (v > 40000)
            v = 40000;
    }
    if (negative)
        v = -v;
    return static_cast<qint16>(std::clamp<qint64>(v, INT16_MIN, INT16_MAX));
}

void modTagBoxes::buildTable(const std::vector<ListedTag> &list)
{
    tagBoxTable.assign(list.size() + 1, TagBoxEntry{});
    m_index.clear();
    m_index.reserve(static_cast<qsizetype>(list.size()));
    for (size_t i = 0; i < list.size(); ++i) {
        TagBoxEntry &e = tagBoxTable[i + 1];
        e.serialNo = list[i].serialNo;
        e.tagCaption = list[i].caption;
        e.groupNo = groupNumber(list[i].group);
        // The first entry holding a serial number is the one found.
        if (!m_index.contains(e.serialNo))
            m_index.insert(e.serialNo, static_cast<int>(i + 1));
    }
}

int modTagBoxes::findTagBoxIndex(const QString &serial) const
{
    return m_index.value(serial, 0);
}

void modTagBoxes::clearTagBoxCounts()
{
    for (TagBoxEntry &e : tagBoxTable)
        e.counts.fill(0);
}

qint16 modTagBoxes::readerIndexOfAddress(quint8 address) const
{
    for (int i = 1; i <= CaptureSettings::ReaderCount; ++i)
        if (settings.readerAddress[i] == address)
            return static_cast<qint16>(i);
    return 0;
}

qint16 modTagBoxes::readerNumber(quint8 status, quint8 source) const
{
    if (settings.readerNoFromAddress)
        return readerIndexOfAddress(source);
    // A status of 0x10 gives 0x10 >> 3 = 2; bits outside the mask have no effect.
    const int r = (status & ReaderBitsMask) >> ReaderBitsShift;
    return static_cast<qint16>(r <= CaptureSettings::ReaderCount ? r : 0);
}

QString modTagBoxes::tagBoxReaderLabel(int readerNo) const
{
    if (settings.readerNoFromAddress && readerNo >= 1 && readerNo <= CaptureSettings::ReaderCount) {
        // The "0" in front pads short values: address 10 gives "0A", while 0x1F stays "1F".
        const QString hex = QString::number(settings.readerAddress[readerNo], 16).toUpper();
        return u'@' + (u'0' + hex).right(2);
    }
    return u'#' + QString::number(readerNo);
}

QString modTagBoxes::formatTileText(const QString &text)
{
    QString out = text;
    out.replace(u'}', QStringLiteral("}\r\n"));
    // Without this a text ending in "}" would end in an empty line: "{a}{b}" becomes "{a}\r\n{b}".
    if (out.endsWith(QStringLiteral("\r\n")))
        out.chop(2);
    return out;
}

void modTagBoxes::countTagInBox(const QString &serial, quint8 status, quint8 source,
                                const QString &extraText)
{
    if (!captureWindowOpen)
        return;
    const qint16 r = readerNumber(status, source);
    const int k = findTagBoxIndex(serial);
    if (k == 0)
        return;
    TagBoxEntry &e = tagBoxTable[static_cast<size_t>(k)];
    addOne(e.counts[static_cast<size_t>(r)]);
    // counts[0] is the total over the readers. For an unknown reader the line above has already
    // raised it, and a second addOne would count the read twice.
    if (r != 0)
        addOne(e.counts[0]);
    e.lastText = formatTileText(extraText);
    if (m_listener)
        m_listener->tagGelesen(serial, r);
}
