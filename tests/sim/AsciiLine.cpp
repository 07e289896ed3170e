/*
 * Builds and takes apart the protocol's text lines; frame() and parse() both use bcc(), so sender
 * and receiver compute the same check character.
 */
#include "AsciiLine.h"

namespace kelvosim {

quint8 AsciiLine::bcc(QByteArrayView text)
{
    quint8 x = 0;
    for (char c : text)
        x ^= quint8(c);
    // For "AB", 0x41 ^ 0x42 is 0x03 and becomes 0x83; an empty text gives 0x80.
    return quint8((x & 0x7F) | 0x80);
}

QByteArray AsciiLine::frame(QByteArrayView text, bool withBcc)
{
    QByteArray out;
    out.append(Stx);
    out.append(text);
    if (withBcc)
        out.append(char(bcc(text)));
    out.append("\r\n");
    return out;
}

AsciiLine::Parsed AsciiLine::parse(QByteArrayView line)
{
    Parsed p;
    QByteArrayView text = line;
    if (!text.isEmpty() && text.front() == Stx)
        text = text.sliced(1);
    const qsizetype crlf = text.indexOf(QByteArrayView("\r\n"));
    if (crlf >= 0)
        text = text.first(crlf);
    else if (!text.isEmpty() && text.back() == '\n')
        text.chop(1);
    // A lone character above 127 stays text, since nothing would be left for it to check.
    if (text.size() > 1 && quint8(text.back()) > 127) {
        p.hasBcc = true;
        const quint8 check = quint8(text.back());
        text.chop(1);
        p.bccOk = bcc(text) == check;
    }
    p.text = text.toByteArray();
    return p;
}

} // namespace kelvosim
