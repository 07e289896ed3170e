/*
 * Holds a byte string in one QByteArray and edits it by position, keeping its length within
 * MaxLength. The insert and append calls, apart from AppendByte, end in insertRaw, which shifts
 * the tail back; the set calls end in setRaw, which overwrites in place. Lists of int first pass
 * through insertValues or setValues, which narrow them to bytes. Range checks come ahead of the
 * write they guard, and the try forms at the end turn the resulting exceptions into false.
 */
#include "CByteArray.h"

#include "AnsiCodec.h"
#include "HexPairs.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Only negative positions are refused: a write beyond the end grows the array, and a read there
// yields 0 or nothing. `what` puts the called operation's name into the message.
void checkPosition(qint32 position, const char *what)
{
    if (position < 0)
        throw std::out_of_range(std::string("CByteArray::") + what + ": negative position");
}

// Takes qint64 so that callers can add a position and a size without wrapping: 2147483647 + 1
// arrives here as a large number, not a negative one.
void checkLength(qint64 length, const char *what)
{
    if (length > CByteArray::MaxLength)
        throw std::length_error(std::string("CByteArray::") + what + ": more than " +
                                std::to_string(CByteArray::MaxLength) + " bytes");
}

void checkTrimCount(qint32 count, const char *what)
{
    if (count < 0)
        throw std::invalid_argument(std::string("CByteArray::") + what + ": negative length");
    checkLength(count, what);
}

// The values of a list up to (not including) the first one that is no byte.
qsizetype validPrefix(const int *values, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i) {
        if (values[i] < 0 || values[i] > 255)
            return i;
    }
    // A result of n tells the callers that the whole list is valid; anything smaller is the index
    // of the value to report.
    return n;
}

[[noreturn]] void throwBadValue(int value)
{
    throw std::range_error("CByteArray: value " + std::to_string(value) + " is not a byte");
}

// A single byte argument: refused outside 0..255 as a list value is, rather
// than cut to its low byte.
quint8 checkedByte(int value)
{
    if (value < 0 || value > 255)
        throwBadValue(value);
    return quint8(value);
}

// Expects values already limited by validPrefix, since the cast to char would silently cut larger
// ones. The buffer may start uninitialized because the loop fills all n bytes.
QByteArray toBytes(const int *values, qsizetype n)
{
    QByteArray out(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        out[i] = char(values[i]);
    return out;
}

} // namespace

QString CByteArray::Hex2(int b)
{
    return QString::asprintf("%02X", unsigned(checkedByte(b)));
}

void CByteArray::Clear()
{
    m_data.clear();
}

qint32 CByteArray::Count() const
{
    return qint32(m_data.size());
}

void CByteArray::insertRaw(qint32 Start, QByteArrayView bytes)
{
    checkPosition(Start, "Insert");
    if (bytes.isEmpty())
        return; // nothing is written, so a Start beyond the end grows nothing
    const qint64 oldLength = m_data.size();
    // A start beyond the end counts with its gap: with 3 bytes held, inserting 2 at position 5
    // gives max(5, 3) + 2 = 7, while inserting them at position 1 gives 3 + 2 = 5.
    checkLength(std::max<qint64>(Start, oldLength) + bytes.size(), "Insert");
    if (Start > oldLength)
        m_data.append(QByteArray(Start - oldLength, '\0'));
    // `bytes` may view our own content: copy it before moving the tail.
    m_data.insert(Start, bytes.toByteArray());
}

void CByteArray::setRaw(qint32 Index, QByteArrayView bytes)
{
    checkPosition(Index, "Set");
    if (bytes.isEmpty())
        return;
    const qint64 end = qint64(Index) + bytes.size();
    checkLength(end, "Set");
    // Copied before the resize, which may move the storage that `bytes` points into when it views
    // this array.
    const QByteArray copy = bytes.toByteArray();
    // Grows but never shrinks: 3 bytes set at index 2 of a 4-byte array give end = 5, so one byte
    // is added; in a 10-byte array the length stays 10.
    if (end > m_data.size())
        m_data.resize(end, '\0');
    std::copy(copy.cbegin(), copy.cend(), m_data.begin() + Index);
}

void CByteArray::insertValues(qint32 Start, const int *values, qsizetype n)
{
    // insertRaw checks the position as well, but checking here puts InsertBytes into the message.
    checkPosition(Start, "InsertBytes");
    const qsizetype good = validPrefix(values, n);
    // The valid prefix goes in before the throw: for 1, 2, 300, 4 the bytes 01 02 are inserted,
    // then 300 is reported. If the prefix itself would exceed MaxLength, the length error comes
    // first and nothing is inserted.
    insertRaw(Start, toBytes(values, good));
    if (good < n)
        throwBadValue(values[good]);
}

void CByteArray::setValues(qint32 Index, const int *values, qsizetype n)
{
    checkPosition(Index, "SetBytes");
    const qsizetype good = validPrefix(values, n);
    setRaw(Index, toBytes(values, good));
    if (good < n)
        throwBadValue(values[good]);
}

void CByteArray::InsertByte(qint32 Start, int bVal, qint32 Count)
{
    checkPosition(Start, "InsertByte");
    checkedByte(bVal);
    const qint32 copies = Count < 2 ? 1 : Count;
    // Checked before the run of copies is built, so a huge Count is refused without allocating
    // that much memory.
    checkLength(std::max<qint64>(Start, m_data.size()) + copies, "InsertByte");
    insertRaw(Start, QByteArray(copies, char(bVal)));
}

void CByteArray::InsertBytes(qint32 Start, std::initializer_list<int> b)
{
    insertValues(Start, b.begin(), qsizetype(b.size()));
}

void CByteArray::InsertBytes(qint32 Start, const QList<int> &b)
{
    insertValues(Start, b.constData(), b.size());
}

void CByteArray::InsertByteArray(qint32 Start, QByteArrayView b)
{
    insertRaw(Start, b);
}

void CByteArray::InsertHex(qint32 Start, QStringView ahString)
{
    insertRaw(Start, hexPairsToBytes(ahString));
}

void CByteArray::AppendByte(int b)
{
    checkedByte(b);
    checkLength(m_data.size() + 1, "AppendByte");
    m_data.append(char(b));
}

void CByteArray::AppendBytes(std::initializer_list<int> b)
{
    insertValues(Count(), b.begin(), qsizetype(b.size()));
}

void CByteArray::AppendBytes(const QList<int> &b)
{
    insertValues(Count(), b.constData(), b.size());
}

void CByteArray::AppendByteArray(QByteArrayView b)
{
    insertRaw(Count(), b);
}

void CByteArray::AppendHex(QStringView ahString)
{
    InsertHex(Count(), ahString);
}

void CByteArray::AppendString(QStringView s)
{
    insertRaw(Count(), ansi::fromText(s));
}

void CByteArray::SetByte(qint32 Index, int b)
{
    const char byte = char(checkedByte(b));
    setRaw(Index, QByteArrayView(&byte, 1));
}

void CByteArray::SetBytes(qint32 Index, std::initializer_list<int> b)
{
    setValues(Index, b.begin(), qsizetype(b.size()));
}

void CByteArray::SetBytes(qint32 Index, const QList<int> &b)
{
    setValues(Index, b.constData(), b.size());
}

void CByteArray::SetByteArray(qint32 Index, QByteArrayView b)
{
    setRaw(Index, b);
}

void CByteArray::SetHex(qint32 Index, QStringView ahString)
{
    setRaw(Index, hexPairsToBytes(ahString));
}

quint8 CByteArray::GetByte(qint32 Index) const
{
    checkPosition(Index, "GetByte");
    return Index < m_data.size() ? quint8(m_data.at(Index)) : 0;
}

QByteArray CByteArray::GetByteArray(qint32 Index, qint32 Count) const
{
    if (Index < 0)
        throw std::invalid_argument("CByteArray::GetByteArray: negative start");
    // -1 is the one negative count with a meaning, so the check starts below it.
    if (Count < -1)
        throw std::invalid_argument("CByteArray::GetByteArray: count below -1");
    if (Index >= m_data.size() || Count == 0)
        return {};
    const qsizetype available = m_data.size() - Index;
    return m_data.mid(Index, Count == -1 ? available : std::min<qsizetype>(Count, available));
}

QString CByteArray::GetHex(qint32 Index, qint32 Count) const
{
    checkPosition(Index, "GetHex");
    if (Index >= m_data.size())
        return {};
    const qsizetype available = m_data.size() - Index;
    // Unlike in GetByteArray, a Count of 0 means the rest of the array here, not an empty result.
    const qsizetype n = Count <= 0 ? available : std::min<qsizetype>(Count, available);
    return QString::fromLatin1(m_data.mid(Index, n).toHex().toUpper());
}

QByteArray CByteArray::GetLTrim(qint32 Count, int fillByte) const
{
    checkedByte(fillByte);
    checkTrimCount(Count, "GetLTrim");
    // left() returns the whole content when Count exceeds it, so only the shortfall is filled: 12
    // 34 with Count 4 becomes 12 34 00 00, and with Count 1 becomes 12.
    QByteArray out = m_data.left(Count);
    if (out.size() < Count)
        out.append(QByteArray(Count - out.size(), char(fillByte)));
    return out;
}

void CByteArray::LTrim(qint32 Count, int fillByte)
{
    // The result is complete before it is assigned, so a refused Count or fill byte leaves the
    // content untouched.
    m_data = GetLTrim(Count, fillByte);
}

QByteArray CByteArray::GetRTrim(qint32 Count, int fillByte) const
{
    checkedByte(fillByte);
    checkTrimCount(Count, "GetRTrim");
    if (m_data.size() >= Count)
        return m_data.right(Count);
    // The fill goes in front, so 12 34 with Count 4 becomes 00 00 12 34; with Count 1 the branch
    // above keeps 34.
    return QByteArray(Count - m_data.size(), char(fillByte)) + m_data;
}

void CByteArray::RTrim(qint32 Count, int fillByte)
{
    m_data = GetRTrim(Count, fillByte);
}

void CByteArray::Reverse()
{
    std::reverse(m_data.begin(), m_data.end());
}

QByteArray CByteArray::GetReverse(qint32 Index, qint32 Count) const
{
    // Range handling and exceptions are those of GetByteArray, whose name therefore appears in the
    // messages. The reversal works on the returned copy.
    QByteArray out = GetByteArray(Index, Count);
    std::reverse(out.begin(), out.end());
    return out;
}

QString CByteArray::DebugDump() const
{
    QString out;
    out.reserve(m_data.size() * 3);
    for (const char byte : m_data) {
        // The cast to quint8 matters where char is signed: FF would otherwise reach Hex2 as -1 and
        // be refused as no byte.
        out += Hex2(quint8(byte));
        out += u' ';
    }
    return out;
}

namespace {

// Catches what derives from std::exception, which covers the range and length errors thrown above.
// Because of noexcept, an exception of another kind would end the program. The wrapped calls do
// their checks before they write, so false means unchanged content.
template <typename Call>
bool withoutThrowing(Call call) noexcept
{
    try {
        call();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace

bool CByteArray::tryInsertHex(qint32 Start, QStringView ahString) noexcept
{
    return withoutThrowing([&] { InsertHex(Start, ahString); });
}

bool CByteArray::tryAppendHex(QStringView ahString) noexcept
{
    return withoutThrowing([&] { AppendHex(ahString); });
}

bool CByteArray::trySetHex(qint32 Index, QStringView ahString) noexcept
{
    return withoutThrowing([&] { SetHex(Index, ahString); });
}

bool CByteArray::trySetByte(qint32 Index, int b) noexcept
{
    return withoutThrowing([&] { SetByte(Index, b); });
}
