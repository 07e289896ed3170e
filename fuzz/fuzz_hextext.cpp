// Arbitrary text as hexadecimal and decimal input: the pair reader shared by
// the byte buffers and the number converter must take any text, every reader
// must agree with it, and the converter's decimal/hex conversions must round
// trip (and match plain 128-bit arithmetic where that suffices).

#include "CByteArray.h"
#include "FuzzCheck.h"
#include "HexPairs.h"
#include "bstring.h"
#include "cHexDez.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

namespace {

bool onlyDigits(QStringView text, int base)
{
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        const bool dec = c >= u'0' && c <= u'9';
        const bool hex = (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
        if (!(dec || (base == 16 && hex)))
            return false;
    }
    return true;
}

QString withoutLeadingZeros(const QString &text)
{
    qsizetype i = 0;
    while (i + 1 < text.size() && text[i] == u'0')
        ++i;
    return text.isEmpty() ? QStringLiteral("0") : text.mid(i);
}

QString toDecimal(unsigned __int128 v)
{
    QString out;
    do {
        out.prepend(QChar(u'0' + int(v % 10)));
        v /= 10;
    } while (v != 0);
    return out;
}

void fuzzPairReaders(const QString &text, quint8 selector)
{
    // The byte array holds at most 32767 bytes, so at most twice that in text.
    const QString bounded = text.left(2 * CByteArray::MaxLength);
    const QByteArray pairs = hexPairsToBytes(bounded);
    check(pairs.size() == (bounded.size() + 1) / 2);

    bstring buf;
    buf.AppendByte(selector);
    buf.AppendHexString(bounded);
    check(buf.Count() == 1 + pairs.size());
    check(buf.Value(1) == pairs);
    check(buf.b(buf.Count()) == 0);
    buf.AppendHexString(bounded, true);
    check(buf.Value() == (pairs.isEmpty() ? QByteArray(1, '\0') : pairs));
    buf.AppendString(bounded, true);
    check(buf.Count() == bounded.size());

    CByteArray arr;
    arr.AppendBytes({1, 2, 3});
    const qint32 at = selector % 5; // inside, at and beyond the end
    QByteArray expected("\x01\x02\x03", 3);
    if (!pairs.isEmpty()) {
        if (at > expected.size())
            expected.append(QByteArray(at - expected.size(), '\0'));
        expected.insert(at, pairs);
    }
    try {
        arr.InsertHex(at, bounded);
        check(arr.GetByteArray(0, -1) == expected);
        check(arr.GetHex() == QString::fromLatin1(expected.toHex().toUpper()));
        arr.SetHex(at, bounded);
        check(arr.GetByteArray(0, -1) == expected);
    } catch (const std::length_error &) {
        check(expected.size() > CByteArray::MaxLength);
    }

    cHexDez n;
    n.setHex(bounded.left(64));
    check(n.bin() == hexPairsToBytes(bounded.left(64)));
}

void fuzzConverter(const QString &text, quint8 selector)
{
    const QString hex = text.left(64); // 256 bits
    const QString dez = text.left(77); // every 77-digit number fits in 256 bits
    const qint16 minStellen = qint16(selector % 80);

    try {
        const QString d = cHexDez::hexdez(hex, minStellen);
        check(d.size() >= qMax<qsizetype>(1, minStellen) && onlyDigits(d, 10));
        check(withoutLeadingZeros(cHexDez::dezhex(d)) == cHexDez::dezhex(d));
        if (onlyDigits(hex, 16)) {
            check(cHexDez::dezhex(d) == withoutLeadingZeros(hex.toUpper()));
            if (withoutLeadingZeros(hex).size() <= 32) {
                const unsigned __int128 v = [&] {
                    unsigned __int128 acc = 0;
                    for (const QChar ch : hex)
                        acc = acc * 16 + unsigned(QString(ch).toUInt(nullptr, 16));
                    return acc;
                }();
                check(withoutLeadingZeros(d) == toDecimal(v));
            }
        }
    } catch (const std::overflow_error &) {
        check(!onlyDigits(hex, 16)); // 64 hex digits always fit
    }

    try {
        const QString h = cHexDez::dezhex(dez, minStellen);
        check(h.size() >= qMax<qsizetype>(1, minStellen) && onlyDigits(h, 16));
        if (onlyDigits(dez, 10))
            check(cHexDez::hexdez(h) == withoutLeadingZeros(dez));
        cHexDez n;
        n.setDez(dez);
        check(n.dez() == dez && n.bin() == hexPairsToBytes(n.hex()));
    } catch (const std::overflow_error &) {
        check(!onlyDigits(dez, 10)); // 77 decimal digits always fit
    }

    // The byte form of the same text, with shifts and bit fields over it.
    cHexDez n;
    n.setBin(hexPairsToBytes(hex));
    check(n.hex() == cHexDez::sHex(QByteArrayView(n.bin())));
    check(n.dez() == cHexDez::hexdez(n.hex()));
    check(n.shrBin(selector).size() == n.bin().size());
    check(n.shlBin(selector).size() == n.bin().size());
    check(n.xorBin(n.bin()) == QByteArray(n.bin().size(), '\0'));
    check(n.orBin(n.bin()) == n.bin() && n.andBin(n.bin()) == n.bin());
    check(n.revBin().size() == n.bin().size());
    (void)n.mirrorHex();
    const qint32 bits = qint32(n.bin().size()) * 8;
    if (bits > 0) {
        const qint32 start = 1 + selector % bits;
        const qint32 count = 1 + (selector / 3) % (bits - start + 1);
        const QByteArray field = n.bitsBinFromCount(start, count);
        check(field.size() == (start + count - 2) / 8 - (start - 1) / 8 + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const quint8 selector = data[0];
    const QByteArray raw(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    // Text from outside comes both ways: as UTF-8 and byte per character.
    for (const QString &text : {QString::fromUtf8(raw), QString::fromLatin1(raw)}) {
        fuzzPairReaders(text, selector);
        fuzzConverter(text, selector);
    }
    return 0;
}
