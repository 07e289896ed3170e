// Arbitrary update files: every line is decoded or refused, never cut, no
// record is longer than a line can hold, reading always ends, and the line
// numbers only go forward within the file's lines.

#include "FuzzCheck.h"
#include "UpdateFile.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    updatefile::UpdateFileReader reader(buffer);
    QByteArray record;
    qint64 before = 0;
    int lineBefore = 0;
    const qsizetype lines = bytes.count('\n') + 1;
    for (;;) {
        const auto result = reader.NextRecord(&record);
        check(reader.position() <= qint64(size));
        check(reader.line() >= lineBefore && reader.line() <= lines);
        if (result != updatefile::UpdateFileReader::Record)
            break;
        check(!record.isEmpty());
        check(record.size() <= updatefile::MaxLineChars / 2);
        check(reader.position() > before);
        check(reader.line() > lineBefore);
        before = reader.position();
        lineBefore = reader.line();
    }
    // A single line straight through the decoder with a small capacity.
    uint8_t out[8];
    const QByteArray line = bytes.left(64);
    const int count = updatefile::DecodeUpdateLine(out, line.constData(), int(sizeof out));
    check(count >= 0 && count < int(sizeof out) && out[count] == 0);
    return 0;
}
