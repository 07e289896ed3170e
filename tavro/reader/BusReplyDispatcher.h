#pragma once

#include <QList>
#include <QMetaObject>
#include <QString>

class BusDeviceReplies;
class KelvoComm;
class KelvoSendLog;
class DiagnosticsAndEpc;
class PlotWindow;
class ReaderReplyHost;
class ReaderReplyParsers;
class ReaderTagReplies;
class ReaderStatusLine;
class ReplyClock;
class StressTestTimer;
class ReplyDataWindow;
class VersionReply;
struct BusReply;
struct ReaderState;
struct ReplySettings;

// The main window's handling of the reader bus control's events: every
// received reply is recorded for the waits, logged, its error byte checked
// and reported, and handed by its reply code to the parser that owns it.
class BusReplyDispatcher
{
public:
    struct Services
    {
        // The main window: its visibility, the error-message window and the
        // box for unexpected data.
        ReaderReplyHost *host = nullptr;
        ReaderStatusLine *statusLine = nullptr;
        // The received frames' log line (AutoLog, not a standard line).
        KelvoSendLog *log = nullptr;
        // Re-armed after each reply while the stress test runs.
        StressTestTimer *stressTest = nullptr;
        PlotWindow *plot = nullptr;
        ReaderReplyParsers *parsers = nullptr;
        ReaderTagReplies *tags = nullptr;
        VersionReply *version = nullptr;
        ReplyDataWindow *data = nullptr;
        // The polling, retriggered by a reply.
        BusDeviceReplies *devices = nullptr;
        // The reader test, told its test finished.
        DiagnosticsAndEpc *diagnosticsAndEpc = nullptr;
    };

    // Reply codes with a handler of their own.
    static constexpr int CmdVersion = 2;
    static constexpr int CmdAddress = 4;
    static constexpr int CmdParameter = 9;
    static constexpr int CmdMode = 10;
    static constexpr int CmdStatus = 13;
    static constexpr int CmdChannels = 17;
    static constexpr int CmdProgS = 23;
    static constexpr int CmdRoutingHeader = 50;
    static constexpr int CmdNumberHeader = 55;
    static constexpr int CmdSingleTag = 64;
    static constexpr int CmdMultiTag = 65;
    static constexpr int CmdWrite = 132;
    static constexpr int CmdSecurityStatus = 134;
    static constexpr int CmdAfiWritten = 135;
    static constexpr int CmdTagFunctions = 136;
    static constexpr int CmdPlot = 145;
    // A command heard on the bus that ends the reader test.
    static constexpr int MsgReaderTestDone = 12;
    static constexpr int SoundSuccess = 7;
    static constexpr int SoundCrcError = 14;

    BusReplyDispatcher(ReaderState &state, ReplyClock &clock, const ReplySettings &settings);
    // Lets go of the bus control it was attached to.
    ~BusReplyDispatcher();
    BusReplyDispatcher(const BusReplyDispatcher &) = delete;
    BusReplyDispatcher &operator=(const BusReplyDispatcher &) = delete;
    void setServices(const Services &services) { m_services = services; }

    // Connects the handlers to the reader bus control's signals.
    void attach(KelvoComm &dc);
    // Disconnects them again (the control may outlive the dispatcher).
    void detach();

    // The MessageReceived handler with the control's current frame.
    void messageReceived(const KelvoComm &dc, int msg);
    // The same for a reply taken apart already; never throws: a reply its
    // parser cannot read shows the "unexpected data received" box.
    void handleMessage(const BusReply &reply);
    // Records, checks and dispatches one reply.
    void dispatchBusReply(const BusReply &reply);
    // 0 for an error byte below 0x20; else records and reports it and
    // returns it.
    int checkReplyError(const BusReply &reply, int error);
    // The status-line display of a reader error of `reply`.
    void showErrorCode(const BusReply &reply, int code);
    // The handler of reply codes without a parser of their own.
    void genericReply(const BusReply &reply, bool bootLoader);
    // The data-window line of a tag-functions reply.
    void tagFunctionsReply(const BusReply &reply);

    void commandReceived(const KelvoComm &dc, int msg);
    void crcError();
    // A port error of the reader control (suffix empty) or of the auxiliary
    // port (" (aux port)").
    void showBusError(int errnum, const QString &suffix);

private:
    void logReply(const BusReply &reply);
    void showMessageReceived(int code);

    ReaderState &m_state;
    ReplyClock &m_clock;
    const ReplySettings &m_settings;
    Services m_services;
    QList<QMetaObject::Connection> m_connections;
};
