#pragma once

#include <QString>

// The [Options], [Kelvo] and [AutoLog] settings the reply handlers read. The
// main window fills it from its settings; the defaults are the settings'.
struct ReplySettings
{
    // [Options] "ShowTimeInMonitor": the reply clock runs on after each reply.
    bool showTimeInMonitor = false;
    // [Kelvo] "PollImmidiateOnReply": a reply restarts the polling timer.
    bool pollImmediateOnReply = false;
    // [Options] "StressInterval", ms between a reply and the next user command.
    int stressInterval = 10;
    // [AutoLog] "LogFlags" bit value 1, "RxMarker" and "ByteDelimiter".
    bool logBusReplies = false;
    QString rxMarker;
    QString byteDelimiter;
    // [Options] "ShowSerialNumberInVersion", "RequestRegioncode",
    // "ShowVersionTip", "ShowTagFunctionsAscii".
    bool showSerialNumberInVersion = true;
    bool requestRegionCode = true;
    bool showVersionTip = true;
    bool showTagFunctionsAscii = true;
    // [Options] "ShowAscii": block data as characters instead of hexadecimal.
    bool showAscii = false;
    // [Options] "DataType0Like1", "TagLeftMessage", "ShowEpcNumbers".
    bool dataType0Like1 = true;
    QString tagLeftMessage = QStringLiteral(" <tag left>");
    bool showEpcNumbers = true;
    // [DataWindow] "ShowSuccess" and "ShowError": the serial-number line of
    // a tag command's success or failure.
    bool showSuccessLines = true;
    bool showErrorLines = true;
    // [MessageStrings] "ReadFailed", "WriteFailed", "WriteSuccess".
    QString readFailedText = QStringLiteral("[*read failed]");
    QString writeFailedText = QStringLiteral("[*write failed]");
    QString writeSuccessText = QStringLiteral("[write SUCCESS]");
};
