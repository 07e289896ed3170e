#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <cstdint>

// Firmware update files: text, one boot-loader record per line. A line is
// pairs of hexadecimal digits (one byte each), ";" starts a comment, "T:"
// and decimal digits a reply time (read, not used); other characters are
// ignored. A digit without its partner makes the line no record.
namespace updatefile {

// At most this many characters per line; a longer line is refused, never
// cut into pieces.
inline constexpr int MaxLineChars = 2050;
// The room a line is decoded into.
inline constexpr int RecordCapacity = 0xFFFF;

// Decodes `text` (up to its end or a 0 character) into at most capacity - 1
// bytes, terminated by a 0 byte; the number of bytes (0: no record).
int DecodeUpdateLine(uint8_t *output, const char *text, int capacity);
// The same into a byte array (empty: no record).
QByteArray DecodeUpdateLine(const QByteArray &line);

// Reads an update file (any readable device) record by record.
class UpdateFileReader
{
public:
    enum Result { Record, EndOfFile, FileError, LineTooLong };

    explicit UpdateFileReader(QIODevice &device)
        : m_device(device)
    {}
    // Characters read so far.
    qint64 position() const { return m_position; }
    // The number of the line read last (1 for the first): the line of a
    // record, of an over-long line, or the one a read error came on.
    int line() const { return m_line; }
    // The next line that decodes to bytes.
    Result NextRecord(QByteArray *record);

private:
    QIODevice &m_device;
    qint64 m_position = 0;
    int m_line = 0;
};

} // namespace updatefile
