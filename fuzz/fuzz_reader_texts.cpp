// Received text through the reader's text functions: serial numbers from
// replies through the serial-number formats, received ASCII characters
// through the monitor escape, and the bit mirror's own laws.

#include "AnsiCodec.h"
#include "FuzzCheck.h"
#include "ReaderTexts.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = ansi::toText(bytes);

    // Never throws, whatever the text.
    for (int tagType : {9, 10, 11, 12})
        (void)mox::formatTagNumber(tagType, text, true);
    check(mox::formatTagNumber(9, text, false) == text);

    // Every character stays or becomes one "<XX>" token; LF adds CR LF.
    const QString escaped = mox::escapeControlChars(text);
    check(escaped.size() >= text.size());
    for (QChar ch : escaped)
        check(ch.unicode() >= 32 || ch == QLatin1Char('\r') || ch == QLatin1Char('\n'));

    // Mirroring twice gives the bytes back and keeps their length.
    const QByteArray once = mox::mirrorBits(bytes);
    check(once.size() == bytes.size());
    check(mox::mirrorBits(once) == bytes);
    return 0;
}
