#include "bstring.h"

#include "AnsiCodec.h"
#include "HexPairs.h"

#include <stdexcept>
#include <string>

namespace {

// A single byte argument is refused outside 0..255 rather than cut to its
// low byte.
void checkedByte(int value)
{
    if (value < 0 || value > 255)
        throw std::range_error("bstring: value " + std::to_string(value) + " is not a byte");
}

} // namespace

void bstring::Clear()
{
    // resize() keeps the capacity, so a buffer cleared for every frame does
    // not reallocate.
    m_storage.resize(1);
    m_storage[0] = '\0';
    m_length = 0;
}

void bstring::prepareAppend()
{
    if (m_storage.size() != m_length)
        m_storage.truncate(m_length);
}

void bstring::AppendByte(int value, bool clearBufferFirst)
{
    checkedByte(value);
    if (clearBufferFirst)
        Clear();
    prepareAppend();
    m_storage.append(char(value));
    ++m_length;
}

void bstring::AppendBytes(QByteArrayView bytes, bool clearBufferFirst)
{
    if (clearBufferFirst)
        Clear();
    if (bytes.isEmpty())
        return;
    prepareAppend();
    m_storage.append(bytes);
    m_length = qint32(m_storage.size());
}

void bstring::AppendString(QStringView text, bool clearBufferFirst)
{
    AppendBytes(ansi::fromText(text), clearBufferFirst);
}

void bstring::AppendHexString(QStringView ahString, bool clearBufferFirst)
{
    if (clearBufferFirst)
        Clear();
    if (ahString.isEmpty())
        return;
    prepareAppend();
    appendHexPairs(m_storage, ahString);
    m_length = qint32(m_storage.size());
}

qint32 bstring::Count() const
{
    return m_length;
}

QByteArray bstring::Value(qint32 start) const
{
    if (start < 0)
        throw std::invalid_argument("bstring::Value: negative start");
    if (start >= m_storage.size())
        return {};
    // A deep copy: sharing the storage would make the next Clear() or append
    // detach and reallocate it, once per frame on the bus control's hot path.
    return QByteArray(m_storage.constData() + start, m_storage.size() - start);
}

quint8 bstring::b(qint32 index) const
{
    if (index < 0)
        throw std::out_of_range("bstring::b: negative index");
    if (index >= m_length)
        return 0;
    return quint8(m_storage.at(index));
}

void bstring::setB(qint32 index, int value)
{
    if (index < 0)
        throw std::out_of_range("bstring::setB: negative index");
    checkedByte(value);
    if (index >= m_length)
        return;
    m_storage[index] = char(value);
}
