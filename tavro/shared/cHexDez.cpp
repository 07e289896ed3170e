/*
 * Keeps one number in three matching forms and converts between them. Decimal and hexadecimal text
 * pass through a base-256 register: readRegister() fills it, writeRegister() divides it down into
 * digits of the other base. The setters work out the derived forms in locals and store them last,
 * so an exception leaves the object as it was. Shifts, bit fields and logical operations read the
 * byte form and return new values; their hexadecimal variants format the same result through
 * sHex().
 */
#include "cHexDez.h"

#include "AnsiCodec.h"
#include "HexPairs.h"

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>

namespace {

// 256 bits as 32 digits in base 256, least significant first. Digits are held
// wider than a byte because the conversion steps carry through them.
using Register = std::array<quint32, 32>;

// Neither refuses a character nor knows the base: in decimal text "1A" counts as 1 * 10 + 10 = 20,
// and a blank takes a place as digit 0.
int digitValue(QChar ch)
{
    const char16_t c = ch.unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return 0;
}

Register readRegister(QStringView text, quint32 base)
{
    Register reg{};
    for (const QChar ch : text) {
        // Multiplies the number so far by the base and adds the new digit, carrying upwards. For
        // hexadecimal "1FF", digit 0 goes from 31 to 31 * 16 + 15 = 511; the carry 511 >> 8 = 1
        // moves to digit 1 and 255 stays.
        reg[0] = reg[0] * base + quint32(digitValue(ch));
        for (int j = 1; j < 32; ++j) {
            reg[j] = reg[j] * base + (reg[j - 1] >> 8);
            reg[j - 1] &= 0xFF;
        }
        // The carry loop never masks the top digit, so anything above 0xFF there is the overflow.
        // Testing after every character catches it before the next multiplication; leading zeros
        // of any number pass.
        if (reg[31] > 0xFF)
            throw std::overflow_error("cHexDez: number of more than 256 bits");
    }
    return reg;
}

// Takes the register by value because the repeated division uses it up. Each round divides the
// whole number by the base and yields one output digit, the lowest first. 258 in base 16 gives 2,
// 0, 1, turned round at the end to "102".
QString writeRegister(Register reg, quint32 base, qint16 minStellen)
{
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    QString reversed;
    bool more = false;
    // The body runs at least once, so zero still yields one "0".
    do {
        more = false;
        for (int j = 31; j >= 1; --j) {
            // The remainder of a higher digit is worth 256 times as much one digit further down,
            // as in long division by hand.
            reg[j - 1] += (reg[j] % base) * 256;
            reg[j] /= base;
            more = more || reg[j] != 0;
        }
        reversed.append(QChar(digits[reg[0] % base]));
        reg[0] /= base;
    } while (more || reg[0] != 0);
    // The digits are still in reverse order here, so zeros appended become leading zeros. A number
    // already longer than minStellen is not cut.
    while (reversed.size() < minStellen)
        reversed.append(u'0');
    std::reverse(reversed.begin(), reversed.end());
    return reversed;
}

// Both shifts keep the length; n bits at once is the same as n one-bit steps.
QByteArray shiftRight(QByteArray bytes, qint64 bits)
{
    if (bits <= 0 || bytes.isEmpty())
        return bytes;
    const qint64 n = bytes.size();
    // Limited to the length, so a shift by more than all bits skips the loop and leaves only 00
    // bytes.
    const qint64 byteShift = std::min<qint64>(bits / 8, n);
    const int bitShift = int(bits % 8);
    QByteArray out(n, '\0');
    for (qint64 i = n - 1; i >= byteShift; --i) {
        const quint8 cur = quint8(bytes[i - byteShift]);
        const quint8 prev = i - byteShift - 1 >= 0 ? quint8(bytes[i - byteShift - 1]) : 0;
        // The low bits of the byte before fill the gap at the top, and the cast drops what exceeds
        // eight bits: 12 34 shifted by 4 gives 01 23.
        out[i] = char(bitShift == 0 ? cur : quint8((cur >> bitShift) | (prev << (8 - bitShift))));
    }
    return out;
}

QByteArray shiftLeft(QByteArray bytes, qint64 bits)
{
    if (bits <= 0 || bytes.isEmpty())
        return bytes;
    const qint64 n = bytes.size();
    const qint64 byteShift = std::min<qint64>(bits / 8, n);
    const int bitShift = int(bits % 8);
    QByteArray out(n, '\0');
    for (qint64 i = 0; i + byteShift < n; ++i) {
        const quint8 cur = quint8(bytes[i + byteShift]);
        const quint8 next = i + byteShift + 1 < n ? quint8(bytes[i + byteShift + 1]) : 0;
        // Mirror image of shiftRight(): the gap at the bottom is filled from the byte after, so 12
        // 34 shifted by 4 gives 23 40.
        out[i] = char(bitShift == 0 ? cur : quint8((cur << bitShift) | (next >> (8 - bitShift))));
    }
    return out;
}

template <typename Op>
QByteArray combine(QByteArrayView a, QByteArrayView b, Op op)
{
    const qsizetype n = std::max(a.size(), b.size());
    QByteArray out(n, '\0');
    // k counts from the last byte backwards, which aligns the operands at their ends. 12 34 with
    // FF gives 12 CB for XOR, but 00 34 for AND, as the missing front byte counts as 00.
    for (qsizetype k = 1; k <= n; ++k) {
        const quint8 x = k <= a.size() ? quint8(a[a.size() - k]) : 0;
        const quint8 y = k <= b.size() ? quint8(b[b.size() - k]) : 0;
        out[n - k] = char(op(x, y));
    }
    return out;
}

quint8 mirror(quint8 b)
{
    quint8 out = 0;
    for (int k = 0; k < 8; ++k) {
        if (b & (1u << k))
            out |= quint8(1u << (7 - k));
    }
    return out;
}

} // namespace

QString cHexDez::bHex(quint8 b)
{
    return QString::asprintf("%02X", unsigned(b));
}

QString cHexDez::cHex(QStringView text)
{
    if (text.isEmpty())
        throw std::invalid_argument("cHexDez::cHex: empty text");
    return bHex(ansi::toByte(text.front()));
}

QString cHexDez::sHex(QStringView s)
{
    return sHex(ansi::fromText(s));
}

QString cHexDez::sHex(QByteArrayView s)
{
    return QString::fromLatin1(s.toByteArray().toHex().toUpper());
}

QString cHexDez::dezhex(QStringView s, qint16 minStellen)
{
    return writeRegister(readRegister(s, 10), 16, minStellen);
}

QString cHexDez::hexdez(QStringView s, qint16 minStellen)
{
    return writeRegister(readRegister(s, 16), 10, minStellen);
}

QString cHexDez::dezString(qint16 minStellen) const
{
    // Computed anew from the hexadecimal text, so it can differ from dez(): after setDez("007")
    // dez() is "007" and this gives "7". On a new object dez() is empty and this gives "0".
    return hexdez(m_hex, minStellen);
}

void cHexDez::setDez(const QString &sDez)
{
    // Derive everything first, so a number that is too large changes nothing.
    QString hex = dezhex(sDez);
    QByteArray bin = hexPairsToBytes(hex);
    m_dez = sDez;
    m_hex = std::move(hex);
    m_bin = std::move(bin);
}

QString cHexDez::HexString(qint16 minStellen) const
{
    return dezhex(m_dez, minStellen);
}

// Leading zeros survive in hex and bin but not in dez: "0012" gives the bytes 00 12 and the
// decimal text "18".
void cHexDez::setHex(const QString &sHexText)
{
    QString dez = hexdez(sHexText);
    QByteArray bin = hexPairsToBytes(sHexText);
    m_hex = sHexText;
    m_dez = std::move(dez);
    m_bin = std::move(bin);
}

void cHexDez::setBin(const QByteArray &sBin)
{
    QString hex = sHex(QByteArrayView(sBin));
    // The limit applies to the value, not the length: more than 32 bytes are accepted if the
    // surplus ones in front are 00. Empty bytes give an empty hex and the decimal text "0".
    QString dez = hexdez(hex);
    m_bin = sBin;
    m_hex = std::move(hex);
    m_dez = std::move(dez);
}

QByteArray cHexDez::shrBin(qint16 bitsNachRechts) const
{
    return shiftRight(m_bin, bitsNachRechts);
}

QString cHexDez::shrHex(qint16 bitsNachRechts) const
{
    return sHex(QByteArrayView(shrBin(bitsNachRechts)));
}

QByteArray cHexDez::shlBin(qint16 bitsNachLinks) const
{
    return shiftLeft(m_bin, bitsNachLinks);
}

QString cHexDez::shlHex(qint16 bitsNachLinks) const
{
    return sHex(QByteArrayView(shlBin(bitsNachLinks)));
}

QString cHexDez::revStr(QStringView text)
{
    QString out = text.toString();
    std::reverse(out.begin(), out.end());
    return out;
}

// Reverses single digits, not pairs, so the result is not the text of revBin(): 12AB gives BA21
// here and the bytes AB 12 there.
QString cHexDez::revHex() const
{
    return revStr(m_hex);
}

QByteArray cHexDez::revBin() const
{
    QByteArray out = m_bin;
    std::reverse(out.begin(), out.end());
    return out;
}

QString cHexDez::xorHex(QStringView sHexText) const
{
    return sHex(QByteArrayView(xorBin(hexPairsToBytes(sHexText))));
}

QByteArray cHexDez::xorBin(QByteArrayView sBin) const
{
    return combine(m_bin, sBin, [](quint8 x, quint8 y) { return quint8(x ^ y); });
}

QString cHexDez::orHex(QStringView sHexText) const
{
    return sHex(QByteArrayView(orBin(hexPairsToBytes(sHexText))));
}

QByteArray cHexDez::orBin(QByteArrayView sBin) const
{
    return combine(m_bin, sBin, [](quint8 x, quint8 y) { return quint8(x | y); });
}

QString cHexDez::andHex(QStringView sHexText) const
{
    return sHex(QByteArrayView(andBin(hexPairsToBytes(sHexText))));
}

QByteArray cHexDez::andBin(QByteArrayView sBin) const
{
    return combine(m_bin, sBin, [](quint8 x, quint8 y) { return quint8(x & y); });
}

QByteArray cHexDez::bitsBinFromTo(qint32 startBit, qint32 endBit) const
{
    if (startBit < 1 || endBit < startBit)
        throw std::invalid_argument("cHexDez: bit field must run from bit 1 on, first to last");
    const qint64 first = (qint64(startBit) - 1) / 8; // 0-based byte indices
    const qint64 last = (qint64(endBit) - 1) / 8;
    // Takes the whole bytes the field touches; mid() cuts the range at the end of bin. Bits 5 to
    // 12 of 12 34 56 touch 12 34.
    QByteArray field = m_bin.mid(first, last - first + 1);
    const int lead = int((startBit - 1) % 8);
    // Shifting left and back pushes out the bits ahead of the field: with lead 4, 12 34 becomes 23
    // 40, then 02 34.
    field = shiftRight(shiftLeft(field, lead), lead);
    // Drops the bits behind the field. For end bit 12 that is 8 - 4 = 4 bits, so 02 34 becomes 00
    // 23; a field ending on a byte boundary is already right-aligned.
    if (endBit % 8 != 0)
        field = shiftRight(field, 8 - endBit % 8);
    return field;
}

QString cHexDez::bitsHexFromTo(qint32 startBit, qint32 endBit) const
{
    return sHex(QByteArrayView(bitsBinFromTo(startBit, endBit)));
}

QByteArray cHexDez::bitsBinFromCount(qint32 startBit, qint32 numBits) const
{
    // Summed in 64 bits so that large arguments cannot overflow before the range check. Start 5
    // with 8 bits ends at 12; a count of 0 ends before the start and is refused by
    // bitsBinFromTo().
    const qint64 endBit = qint64(startBit) + numBits - 1;
    if (endBit > std::numeric_limits<qint32>::max() || endBit < std::numeric_limits<qint32>::min())
        throw std::invalid_argument("cHexDez: bit field beyond the numbers handled");
    return bitsBinFromTo(startBit, qint32(endBit));
}

QString cHexDez::bitsHexFromCount(qint32 startBit, qint32 numBits) const
{
    return sHex(QByteArrayView(bitsBinFromCount(startBit, numBits)));
}

QString cHexDez::mirrorHex() const
{
    QByteArray mirrored = m_bin;
    for (char &byte : mirrored)
        byte = char(mirror(quint8(byte)));
    return sHex(QByteArrayView(mirrored));
}

// Relies on setDez() storing nothing until all forms are derived; that is what keeps the old
// number on failure.
bool cHexDez::trySetDez(const QString &sDez) noexcept
{
    try {
        setDez(sDez);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool cHexDez::trySetHex(const QString &sHexText) noexcept
{
    try {
        setHex(sHexText);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// A result does not show that the text was a number, since characters that are no digits count as
// 0: "xyz" gives "0".
std::optional<QString> cHexDez::tryDezhex(QStringView s, qint16 minStellen) noexcept
{
    try {
        return dezhex(s, minStellen);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::optional<QString> cHexDez::tryHexdez(QStringView s, qint16 minStellen) noexcept
{
    try {
        return hexdez(s, minStellen);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}
