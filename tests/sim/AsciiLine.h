#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

namespace kelvosim {

// The ASCII reader protocol's line: STX, the text, an optional block check
// character, CR LF. The block check character is the XOR of the text's bytes
// with bit 7 set (so a receiver tells it from the text).
class AsciiLine
{
public:
    static constexpr char Stx = 0x02;
    // Longest line the simulator collects; a longer run without LF is noise.
    static constexpr int MaxLine = 1024;

    static quint8 bcc(QByteArrayView text);
    // STX text [BCC] CR LF.
    static QByteArray frame(QByteArrayView text, bool withBcc);

    struct Parsed
    {
        QByteArray text;
        bool hasBcc = false;
        bool bccOk = true;
    };
    // A received line, STX through LF: the text before CR LF, the block check
    // character taken off when the last character has bit 7 set.
    static Parsed parse(QByteArrayView line);
};

} // namespace kelvosim
