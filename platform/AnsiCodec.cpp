/*
 * Translates text and bytes one unit at a time through a single 32-entry table, so both directions
 * stay consistent and lengths match. Bytes index the table directly, while characters search it,
 * and the two whole-string functions just loop over the single-unit ones.
 */
#include "AnsiCodec.h"

#include <array>

namespace {

// 0x80..0x9F of Windows-1252; 0 marks the five unassigned codes, which map to
// the C1 control characters of the same value (as Windows does).
constexpr std::array<char16_t, 32> kHighTable = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

} // namespace

namespace ansi {

QChar toChar(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F) {
        const char16_t mapped = kHighTable[byte - 0x80];
        return QChar(mapped ? mapped : char16_t(byte));
    }
    return QChar(char16_t(byte));
}

unsigned char toByte(QChar ch)
{
    const char16_t u = ch.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return static_cast<unsigned char>(u);
    // Euro U+20AC matches entry 0 and gives 0x80. U+0081 matches the zero in entry 1 and gives
    // 0x81, so unassigned bytes survive a round trip. U+0080 finds no match, because entry 0 is
    // assigned, and becomes '?'.
    for (std::size_t i = 0; i < kHighTable.size(); ++i) {
        const char16_t mapped = kHighTable[i];
        if (mapped == u || (mapped == 0 && u == 0x80 + i))
            return static_cast<unsigned char>(0x80 + i);
    }
    return '?';
}

QByteArray fromText(QStringView text)
{
    QByteArray out;
    out.resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = static_cast<char>(toByte(text[i]));
    return out;
}

QString toText(QByteArrayView bytes)
{
    QString out;
    out.resize(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = toChar(static_cast<unsigned char>(bytes[i]));
    return out;
}

} // namespace ansi
