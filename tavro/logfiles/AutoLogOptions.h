#pragma once

#include <QString>
#include <QtGlobal>

// What AutoLog writes and how: the record the log options dialog edits as a
// copy and puts in force on "Ok", in the order of its fields.
struct AutoLogOptions
{
    // LogFlags bit values; a set of them is their sum.
    static constexpr qint32 LogReceivedFrames = 1;
    static constexpr qint32 NoDataLines = 2;
    static constexpr qint32 LogSentFrames = 4;
    static constexpr qint32 NoLeadingDummies = 8;
    static constexpr qint32 ElapsedStamp = 16;
    static constexpr qint32 NoStamp = 32;

    qint32 LogFlags = 0;
    QString TxMarker;
    QString RxMarker;
    // Number pattern of the elapsed-milliseconds stamp ("0": a digit always shown).
    QString FormatMilliseconds = QStringLiteral("0000000000");
    QString ByteDelimiter;

    bool operator==(const AutoLogOptions &) const = default;
};
