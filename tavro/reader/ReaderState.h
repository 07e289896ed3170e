#pragma once

#include "LongRangeStatusRecord.h"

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
    // Set by every command 9 reply the dispatcher passes on, with data or
    // without (the tag finder's selection waits on it).
    bool parameterReplyReceived = false;
    bool progSReceived = false;
    bool modeReplyReceived = false;
    bool addressReplyReceived = false;
    bool tagDataReceived = false;
    bool timeoutElapsed = false;
    // A configuration write was acknowledged (the UHF settings window and the
    // concentrator wait for it).
    bool configAcknowledged = false;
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
    // The values of the last comparison of a version reply, and whether the
    // identity changed since the version line was last applied.
    qint32 previousDeviceType = 0;
    qint32 previousDeviceSubType = 0;
    bool deviceTypeChanged = false;

    // The long-range HF reader with its status panel and status header.
    bool isReaderType2026() const { return deviceType == 0x2026; }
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

// The transponder the last tag-data record described: the record parsers
// write it, the data-window output and the tag-type names read it.
struct TagRecord
{
    // Bit values: 1 serial number, 2 block data, 0x80 extra information.
    int kinds = 0;
    QByteArray serialNumber;
    int tagType = 0;
    // The 12-bit model number of a Gen2 chip from its TID (0 unknown).
    int chipModel = 0;
    int blockNumber = 0;
    QByteArray blockData;
    // The extra information, zeroed as a group when such a record starts.
    quint8 infoFlags = 0;
    bool hasRssi = false;
    quint8 rssi1 = 0;
    quint8 rssi2 = 0;
    bool hasValue16 = false;
    qint32 value16 = 0;
    bool hasValue32 = false;
    qint32 value32 = 0;

    void clear() { *this = TagRecord{}; }
    void clearInfo()
    {
        infoFlags = 0;
        hasRssi = hasValue16 = hasValue32 = false;
        rssi1 = rssi2 = 0;
        value16 = value32 = 0;
    }
};

// What the bus reply handler reports of every bus message, whatever it is.
struct ReplyActivity
{
    // First flag: the main window's message handler is running.
    bool handlerBusy = false;
    // Second flag: some bus message arrived since a wait cleared it; after a
    // send-and-wait timed out it tells a reader that answered with other
    // replies from one that did not answer at all.
    bool replySeen = false;
    // Counts every bus message. Waits keep their own copy of it, so a wait
    // nested inside another (started from a handler that runs during the
    // outer wait) cannot hide a reply from the outer one by clearing a flag.
    quint64 messageCount = 0;
};

struct ReaderState
{
    ReaderState() = default;
    // The program hands in the connection side's switch, so bus mode has one
    // owner: the connection handling switches it, the commands read it.
    explicit ReaderState(bool &sharedBusMode)
        : busMode(sharedBusMode)
    {}
    // Holds a reference to the switch: a copy would share or lose it.
    ReaderState(const ReaderState &) = delete;
    ReaderState &operator=(const ReaderState &) = delete;

private:
    // The switch of a state that shares none (tests, tools).
    bool m_ownBusMode = true;

public:
    // The protocol switch: bus mode (true, the default) or ASCII mode.
    bool &busMode = m_ownBusMode;
    // Set by the main window's query-unload; received bus messages are
    // ignored afterwards and the time-out timer is left alone.
    bool appClosing = false;
    // The reader test runs (set by the UHF test start and by the reader test
    // window): acknowledgements of configuration writes are not reported.
    bool readerTestActive = false;

    LastReply lastReply;
    ReplyFlags flags;
    // The last reply error byte of 0x20 or more; the Mifare conversation also
    // records its step results here, -1 for no reply and -2 for a reply to
    // another command.
    qint16 lastReaderError = 0;
    // The last reader error is one of `codes` (the step results below 0
    // never are).
    bool lastReaderErrorIn(const QList<quint8> &codes) const
    {
        return lastReaderError > 0 && codes.contains(quint8(lastReaderError));
    }
    // Error codes that end a send-and-wait at once.
    QList<quint8> acceptedErrors;

    ReplyActivity replyActivity;

    ReaderIdentity identity;
    RoutingState routing;
    TagRecord tagRecord;
    // The long-range HF reader's status header of the last status reply.
    LongRangeStatusRecord longRangeStatus;

    // The command sender's own state.
    // The last ASCII command text sent, without framing.
    QString lastAsciiCommand;
    // Set around the numbered-message acknowledgements: such a send leaves
    // the status line and the reply-time label as they are.
    bool quietSend = false;
    // Set around the polling window's cyclic poll: it does not stop the user
    // command schedule.
    bool pollingSend = false;
    // The "use BCC" menu tick: ASCII lines carry a block check character.
    bool useBcc = false;
    // Milliseconds of the last measured round trip; 0 when a reply came while
    // the reply clock was not running.
    qint32 lastReplyTime = 0;

    // What the bus reply handler records for every reply it receives: the
    // reply record, the reply activity and, for an error byte of 0x20 or
    // more, lastReaderError.
    void noteBusReply(quint8 command, quint8 error)
    {
        lastReply.replyReceived = -1;
        lastReply.command = command;
        lastReply.error = error;
        if (error >= 0x20)
            lastReaderError = error;
        replyActivity.replySeen = true;
        ++replyActivity.messageCount;
    }
};
