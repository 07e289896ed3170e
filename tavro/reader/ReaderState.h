#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

// The program-wide state that the reader command and reply code shares with
// the main window and the tool windows. One `ReaderState` is owned by the
// application and handed down; tests build fresh ones. Member names are the
// design's names for these values.

// The record of the last bus reply: zeroed before every bus send, filled by
// the bus reply dispatcher (replyReceived, command, error) and by the
// configuration reply (configReceived).
struct LastReply
{
    qint16 configReceived = 0;
    qint16 replyReceived = 0;
    quint8 command = 0;
    quint8 error = 0;

    void clear() { *this = LastReply{}; }
};

// Flags that the reply side sets and the waiting operations clear before
// they send.
struct ReplyFlags
{
    bool versionReceived = false;
    bool readDone = false;
    bool writeDone = false;
    bool tagFunctionsDone = false;
    bool parameterReplyReceived = false;
    bool progSReceived = false;
    bool modeReplyReceived = false;
    bool addressReplyReceived = false;
    bool tagDataReceived = false;
    bool timeoutElapsed = false;
};

// What the last version reply said of the connected reader.
struct ReaderIdentity
{
    // The 16-bit device type after the [Mimicry] substitution, held in 32 bits.
    qint32 deviceType = 0;
    QString deviceTypeHex;
    qint32 deviceSubType = 0;
    // major * 256 + minor; keeps its value after the connection closes.
    qint32 firmwareVersion = 0;
    qint32 hardwareVersion = 0;
    QString serialNumberHex;
    QString serialNumberDec;
    // -1 before any region reply, else 0 to 6.
    qint32 regionCode = -1;
};

// The routing panel's state, copied into the bus control before every bus
// send.
struct RoutingState
{
    bool routingEnabled = false;
    quint16 remoteAddress = 0;
};

// A tag read, write or tag-function command as the tag windows fill it.
struct TagCommand
{
    int blockCount = 0;
    int tagType = 0;
    int firstBlock = 0;
    int blockSize = 0;
    QByteArray serialNumber;
    QByteArray data;
};

struct ReaderState
{
    // The protocol switch: bus mode (true, the default) or ASCII mode.
    bool busMode = true;
    // Set by the main window's query-unload; received bus messages are
    // ignored afterwards and the time-out timer is left alone.
    bool appClosing = false;

    LastReply lastReply;
    ReplyFlags flags;
    // The last reply error byte of 0x20 or more.
    quint8 lastReaderError = 0;
    // Error codes that end a send-and-wait at once.
    QList<quint8> acceptedErrors;

    ReaderIdentity identity;
    RoutingState routing;
};
