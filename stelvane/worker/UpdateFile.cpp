#include "UpdateFile.h"

#include <vector>

namespace updatefile {

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

int DecodeUpdateLine(uint8_t *output, const char *text, int capacity)
{
    if (capacity <= 0)
        return 0;
    int room = capacity - 1;
    int count = 0;
    const char *p = text;
    while (*p && room > 0) {
        if (*p == ';')
            break;
        if (*p == 'T' && p[1] == ':') {
            // A reply time: its digits are passed over.
            p += 2;
            while (*p >= '0' && *p <= '9')
                ++p;
            continue;
        }
        const int high = hexDigit(*p);
        if (high < 0) {
            ++p;
            continue;
        }
        const int low = hexDigit(p[1]);
        if (low < 0) {
            count = 0;
            break;
        }
        output[count++] = uint8_t(high << 4 | low);
        --room;
        p += 2;
    }
    output[count] = 0;
    return count;
}

QByteArray DecodeUpdateLine(const QByteArray &line)
{
    // Room for every pair the line can hold, one more (so a last digit
    // without its partner is still seen) and the terminating 0.
    std::vector<uint8_t> out(size_t(line.size()) / 2 + 2);
    const int count = DecodeUpdateLine(out.data(), line.constData(), int(out.size()));
    return QByteArray(reinterpret_cast<const char *>(out.data()), count);
}

UpdateFileReader::Result UpdateFileReader::NextRecord(QByteArray *record)
{
    for (;;) {
        if (m_device.atEnd())
            return EndOfFile;
        // One character more than a line may hold tells an over-long line.
        const QByteArray line = m_device.readLine(MaxLineChars + 2);
        if (line.isEmpty()) {
            if (m_device.atEnd())
                return EndOfFile;
            ++m_line;
            return FileError;
        }
        ++m_line;
        m_position += line.size();
        if (line.endsWith('\r') && !m_device.atEnd()) {
            // The limit came right after a carriage return: a line of the
            // limit's length when its line feed follows, else a longer one.
            char next = 0;
            const qint64 peeked = m_device.peek(&next, 1);
            if (peeked < 0)
                return FileError;
            if (peeked == 1 && next != '\n')
                return LineTooLong;
            if (peeked == 1 && m_device.getChar(&next))
                ++m_position;
        }
        QByteArray text = line;
        if (text.endsWith('\n'))
            text.chop(1);
        if (text.endsWith('\r'))
            text.chop(1);
        if (text.size() > MaxLineChars)
            return LineTooLong;
        // A 0 byte inside the line ends its text.
        const qsizetype zero = text.indexOf('\0');
        if (zero >= 0)
            text.truncate(zero);
        *record = DecodeUpdateLine(text);
        if (!record->isEmpty())
            return Record;
    }
}

} // namespace updatefile
