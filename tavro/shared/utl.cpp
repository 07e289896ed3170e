/*
 * Converts between text, hexadecimal text, bytes and 32-bit numbers, and splits and checks paths,
 * with no state kept between calls. For valueAfterKey, leadingNumber reads the digits behind the
 * key and roundHalfEvenClamped brings them into the 32-bit range. Byte order belongs to the
 * function and not to the data: hexToBytes keeps the order of the text, hexToBytesLsbFirst
 * reverses it, so the two cannot be swapped.
 */
#include "utl.h"

#include "AnsiCodec.h"
#include "HexPairs.h"
#include "UserPaths.h"

#include <QFileInfo>

#include <charconv>
#include <cmath>
#include <limits>

namespace {

bool isSeparator(QChar c)
{
    return c == u'/' || c == u'\\';
}

// The -1 for a path without a separator lets callers simply add 1: first(0) is then empty and
// sliced(0) is the whole path.
qsizetype lastSeparator(QStringView path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i)
        if (isSeparator(path[i]))
            return i;
    return -1;
}

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

const char kHexDigits[] = "0123456789ABCDEF";

// Halves go to the even neighbour, as the conversion to a whole number did.
qint32 roundHalfEvenClamped(double value)
{
    // 2.5 first rounds to 3 and is then replaced by 2 * round(1.25) = 2; 3.5 gives 2 * round(1.75)
    // = 4.
    double r = std::round(value);
    if (std::fabs(value - std::trunc(value)) == 0.5)
        r = 2.0 * std::round(value / 2.0);
    // The limits are tested before the cast, because converting a double outside the range of
    // qint32 is undefined.
    if (r >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (r <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return static_cast<qint32>(r);
}

bool isSkippedBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

// Reads a decimal number from the start of `text`: blanks, tabs and line
// feeds anywhere are skipped; a sign, digits, one decimal point and an
// exponent (E or D, counted only when digits follow) make the number;
// anything else ends it. No digits read 0.
double leadingNumber(QStringView text)
{
    qsizetype i = 0;
    // Moves i past blanks but not past the character it returns, so text[i] is that character and
    // the caller steps over it. A null character stands for the end of the text.
    auto next = [&]() -> QChar {
        while (i < text.size() && isSkippedBlank(text[i]))
            ++i;
        return i < text.size() ? text[i] : QChar();
    };
    bool negative = false;
    if (next() == u'-' || next() == u'+') {
        negative = text[i] == u'-';
        ++i;
    }
    QByteArray digits; // without the point
    // -1 means that no point has been seen. A second point ends the number, so "1.2.3" reads 1.2.
    qsizetype intDigits = -1;
    for (QChar c = next(); !c.isNull(); c = next()) {
        if (c >= u'0' && c <= u'9')
            digits.append(char(c.unicode()));
        else if (c == u'.' && intDigits < 0)
            intDigits = digits.size();
        else
            break;
        ++i;
    }
    if (intDigits < 0)
        intDigits = digits.size();
    long exponent = 0;
    if (const QChar e = next();
        !digits.isEmpty() && (e == u'e' || e == u'E' || e == u'd' || e == u'D')) {
        ++i;
        bool expNegative = false;
        if (next() == u'-' || next() == u'+') {
            expNegative = text[i] == u'-';
            ++i;
        }
        // The cap keeps a long run of exponent digits from overflowing.
        for (QChar c = next(); c >= u'0' && c <= u'9'; ++i, c = next())
            exponent = std::min(exponent * 10 + (c.unicode() - u'0'), 1000000L);
        if (expNegative)
            exponent = -exponent;
    }

    // The value is 0.<significant digits> x 10^order. Far outside the 32-bit
    // range it is decided here, so the conversion below can neither overflow
    // nor underflow.
    qsizetype lead = 0;
    while (lead < digits.size() && digits[lead] == '0')
        ++lead;
    if (lead == digits.size())
        return 0.0;
    // For "0012.5" the digits are 00125, intDigits is 4 and lead is 2, so order is 2 and the text
    // built below is 0.125e2.
    const long order = long(intDigits - lead) + exponent;
    if (order > 11)
        return negative ? -1e12 : 1e12;
    // Below order -3 the value is under 0.0001 and would round to 0 anyway.
    if (order < -3)
        return 0.0;
    const QByteArray normal = "0." + digits.sliced(lead) + 'e' + QByteArray::number(order);
    double value = 0.0;
    // from_chars expects a point whatever the locale, which is why the text is built with one.
    std::from_chars(normal.constData(), normal.constData() + normal.size(), value);
    return negative ? -value : value;
}

} // namespace

namespace utl {

QByteArray stringToBytes(QStringView text, bool isHex, qint16 length, qint16 padMode)
{
    QByteArray bytes = isHex ? hexPairsToBytes(text) : ansi::fromText(text);
    // A negative length counts as 0 and leaves the bytes as they are.
    if (length <= 0 || bytes.size() == length)
        return bytes;
    if (bytes.size() > length)
        return bytes.first(length);
    // The hexadecimal text "AB" with length 4 gives 00 00 00 AB for padMode 1 and AB 00 00 00 for
    // padMode 2.
    const QByteArray fill(length - bytes.size(), '\0');
    if (padMode == 1)
        return fill + bytes;
    if (padMode == 2)
        return bytes + fill;
    return bytes;
}

QByteArray hexToBytesLsbFirst(QStringView text, qint16 length)
{
    QString padded = text.toString();
    if (padded.size() < length)
        padded.prepend(QString(length - padded.size(), u'0'));
    // For "123" with length 0, end starts at 3 and stops at 1, so the result is the single byte
    // 23.
    QByteArray bytes;
    bytes.reserve(padded.size() / 2);
    // Pairs from the end; a lone first digit of an odd-length text is left.
    for (qsizetype end = padded.size(); end >= 2; end -= 2)
        bytes.append(char(hexPairValue(QStringView(padded).sliced(end - 2, 2))));
    return bytes;
}

void digitKeyFilter(qint16 &keyAscii)
{
    if (keyAscii == 8 || keyAscii == 13 || keyAscii == 27 || (keyAscii >= '0' && keyAscii <= '9'))
        return;
    keyAscii = 0;
}

QString zeroPadToWidth(QStringView text, qint32 width)
{
    // first() needs a length of at least 0, so a negative width is answered before it.
    if (width <= 0)
        return QString();
    // Cutting drops characters at the end while padding adds them in front: with width 3, "12345"
    // gives "123" and "7" gives "007".
    QString out = text.first(std::min<qsizetype>(text.size(), width)).toString();
    if (out.size() < width)
        out.prepend(QString(width - out.size(), u'0'));
    return out;
}

QString bytesToPrintable(QByteArrayView bytes)
{
    QString out;
    out.reserve(bytes.size());
    // One character per byte keeps positions in the text equal to positions in the data.
    for (char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        out.append(u < 32 ? QChar(u'.') : ansi::toChar(u));
    }
    return out;
}

QString appPath()
{
    QString dir = userpaths::programDir();
    // A root folder already ends in the slash.
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

bool fileExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    QString p = path;
    p.replace(u'\\', u'/');
    const QFileInfo info(p);
    // Unlike mox::fileExists, this counts hidden files and does not expand wildcards.
    return info.exists() && !info.isDir();
}

QString pathOfFile(QStringView path)
{
    return path.first(lastSeparator(path) + 1).toString();
}

QString fileNameOf(QStringView path)
{
    return path.sliced(lastSeparator(path) + 1).toString();
}

qint32 valueAfterKey(QStringView text, QStringView key, qint32 defaultValue)
{
    const qsizetype at = text.indexOf(key, 0, Qt::CaseSensitive);
    if (at < 0)
        return defaultValue;
    // With key "T=" the text "T= 2.5;" leaves " 2.5;", which reads 2.5 and rounds to 2.
    return roundHalfEvenClamped(leadingNumber(text.sliced(at + key.size())));
}

QString sanitizeHex(QStringView text)
{
    QString out;
    out.reserve(text.size());
    // Replacing instead of dropping keeps the digit pairs aligned: "1g:b" gives "100B".
    for (QChar c : text)
        out.append(isHexDigit(c) ? c.toUpper() : QChar(u'0'));
    return out;
}

QString bytesToHexDelimited(QByteArrayView bytes, QStringView delimiter)
{
    QString out;
    out.reserve(bytes.size() * (2 + delimiter.size()));
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // The delimiter goes before each byte but the first, so none trails: 0A FF with "-" gives
        // "0A-FF".
        if (i > 0)
            out.append(delimiter);
        const auto u = static_cast<unsigned char>(bytes[i]);
        out.append(QChar(kHexDigits[u >> 4]));
        out.append(QChar(kHexDigits[u & 0x0F]));
    }
    return out;
}

qint32 bytesToLong(quint8 b3, quint8 b2, quint8 b1, quint8 b0)
{
    // Each shifted byte is widened to unsigned first; as a plain int, a high byte of 80 hex or
    // more would be shifted into the sign bit.
    return static_cast<qint32>(quint32(b3) << 24 | quint32(b2) << 16 | quint32(b1) << 8 | b0);
}

void longToBytes(qint32 value, quint8 &b3, quint8 &b2, quint8 &b1, quint8 &b0)
{
    const auto u = static_cast<quint32>(value);
    b3 = quint8(u >> 24);
    b2 = quint8(u >> 16);
    b1 = quint8(u >> 8);
    b0 = quint8(u);
}

int compareUnsigned(qint32 a, qint32 b)
{
    // As unsigned numbers -1 is FFFFFFFF, so it compares larger than 1.
    const auto ua = static_cast<quint32>(a);
    const auto ub = static_cast<quint32>(b);
    return ua == ub ? 0 : (ua > ub ? 1 : -1);
}

QByteArray hexToBytes(QStringView text)
{
    if (text.isEmpty())
        return QByteArray(1, '\0');
    return hexPairsToBytes(text);
}

QString bytesToCString(QByteArrayView bytes, qint16 maxLength)
{
    qsizetype end = bytes.indexOf('\0');
    if (end < 0)
        end = bytes.size();
    // The nearer end wins: for 41 42 43 00 44 a limit of 2 gives "AB" and a limit of 5 gives
    // "ABC". A negative limit counts as none.
    if (maxLength > 0)
        end = std::min<qsizetype>(end, maxLength);
    return ansi::toText(bytes.first(end));
}

} // namespace utl
