#include "HexPairs.h"

#include "HexDigit.h"

quint8 hexPairValue(QStringView pair)
{
    unsigned value = 0;
    for (const QChar ch : pair) {
        const char16_t c = ch.unicode();
        // Only these three are skipped; a carriage return or any other
        // character ends the number like a non-digit does.
        if (c == u' ' || c == u'\t' || c == u'\n')
            continue;
        const int digit = hexDigitValue(c);
        if (digit < 0)
            break;
        value = ((value << 4) | unsigned(digit)) & 0xFFu;
    }
    return quint8(value);
}

void appendHexPairs(QByteArray &out, QStringView text)
{
    out.reserve(out.size() + (text.size() + 1) / 2);
    for (qsizetype i = 0; i < text.size(); i += 2)
        out.append(char(hexPairValue(text.mid(i, qMin<qsizetype>(2, text.size() - i)))));
}

QByteArray hexPairsToBytes(QStringView text)
{
    QByteArray out;
    appendHexPairs(out, text);
    return out;
}
