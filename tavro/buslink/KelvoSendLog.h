#pragma once

#include <QString>

// The AutoLog as the send path of the bus control uses it: its switch, the
// settings that shape the line of a sent frame, and the writer.
class KelvoSendLog
{
public:
    virtual ~KelvoSendLog() = default;

    // LogFlags bit values the send path reads.
    static constexpr int LogSentMessages = 4;
    static constexpr int NoLeadingDummies = 8;

    virtual bool autoLogOn() const = 0;
    // [AutoLog] "LogFlags".
    virtual int logFlags() const = 0;
    // [AutoLog] "ByteDelimiter": put between the hexadecimal bytes of a line.
    virtual QString byteDelimiter() const = 0;
    // [AutoLog] "TxMarker": appended to the line of a sent frame.
    virtual QString txMarker() const = 0;
    // Writes a line to the AutoLog (and the data window's caption, the HTTP
    // server's list); the bus control passes isTagData false.
    virtual void logData(const QString &line, bool isTagData) = 0;
};
