/*
 * Takes the frames signalled by the bus control, copies each into a BusReply and sends replies
 * down one path. handleMessage unwraps the code and catches exceptions, dispatchBusReply records,
 * logs and checks the error bytes, and its switch hands the data to the service that parses it.
 * Codes without a case there end in genericReply, which sets a flag for some of them and writes
 * the status line. Outcomes are shared through the flags and lastReaderError in ReaderState.
 * Services may be null, so every use of one is guarded.
 */
#include "BusReplyDispatcher.h"
#include "ReplyText.h"

#include "BusDeviceReplies.h"
#include "BusReply.h"
#include "DiagnosticsAndEpc.h"
#include "KelvoComm.h"
#include "KelvoSendLog.h"
#include "PlotWindow.h"
#include "ReaderErrors.h"
#include "ReaderReplyHost.h"
#include "ReaderReplyParsers.h"
#include "ReaderState.h"
#include "ReaderStatusLine.h"
#include "ReplyClock.h"
#include "ReplyDataWindow.h"
#include "ReplySettings.h"
#include "StressTestTimer.h"
#include "VersionReply.h"
#include "modDevProps.h"

#include <exception>

namespace {

// Keeps only the low byte and pads to two digits, so 10 gives "0A" and 132 gives "84".
QString hexByte(int value)
{
    return QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

// Tells apart the two errors that do not end the dispatch: with them the reply still goes to its
// handler, marked as coming from the boot loader.
bool isBootLoaderError(int e)
{
    return e == ReaderErrors::ApplicationInvalid || e == ReaderErrors::BootLoaderActive;
}

} // namespace

BusReplyDispatcher::BusReplyDispatcher(ReaderState &state, ReplyClock &clock,
                                       const ReplySettings &settings)
    : m_state(state)
    , m_clock(clock)
    , m_settings(settings)
{}

BusReplyDispatcher::~BusReplyDispatcher()
{
    // The connections use the control as their context object, so Qt drops them only when the
    // control dies. The lambdas hold this, and a signal after destruction would call into a dead
    // dispatcher.
    detach();
}

void BusReplyDispatcher::attach(KelvoComm &dc)
{
    // Dropping the old connections first keeps a second attach from handling every event twice.
    detach();
    m_connections = {
        QObject::connect(&dc, &KelvoComm::MessageReceived, &dc,
                         [this, &dc](int msg) { messageReceived(dc, msg); }),
        QObject::connect(&dc, &KelvoComm::CommandReceived, &dc,
                         [this, &dc](int msg) { commandReceived(dc, msg); }),
        QObject::connect(&dc, &KelvoComm::CrcError, &dc, [this] { crcError(); }),
        QObject::connect(&dc, &KelvoComm::errorDetected, &dc,
                         [this](int errnum) { showBusError(errnum, QString()); }),
    };
}

void BusReplyDispatcher::detach()
{
    // as_const keeps the loop from detaching the shared list. Disconnecting a connection whose
    // control is already gone does nothing.
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        QObject::disconnect(c);
    m_connections.clear();
}

void BusReplyDispatcher::messageReceived(const KelvoComm &dc, int msg)
{
    handleMessage(BusReply{msg, dc.currentFrame()});
}

void BusReplyDispatcher::handleMessage(const BusReply &reply)
{
    // Once the application is closing, neither the state nor any service is touched.
    if (m_state.appClosing)
        return;
    ReaderReplyHost *host = m_services.host;
    try {
        // Marks the handler as running until the last line of this method; replySeen stays set
        // after it.
        m_state.replyActivity.handlerBusy = true;
        m_state.replyActivity.replySeen = true;
        m_clock.stopUhr();
        if (m_settings.showTimeInMonitor)
            m_clock.startUhr(false);
        BusDeviceReplies *devices = m_services.devices;
        if (devices && devices->busPollingRunning() && m_settings.pollImmediateOnReply)
            devices->retriggerPolling();
        // Codes 50 and 55 only wrap a reply; the command that matters is then in the frame. A
        // reply raised with 50 whose rxCMD is 9 is dispatched as a parameter reply.
        int code = reply.code;
        if (code == CmdRoutingHeader || code == CmdNumberHeader)
            code = reply.frame.fields.rxCMD;
        // The caller's reply is const, so the unwrapped code goes into a copy.
        BusReply own = reply;
        own.code = code;
        dispatchBusReply(own);
        // Reached also when dispatchBusReply returned early, for example on an error byte, so
        // error replies re-arm the timer too. An exception skips it.
        StressTestTimer *stress = m_services.stressTest;
        if (stress && stress->stressTestRunning())
            stress->restartUserTimer(m_settings.stressInterval);
    } catch (const std::exception &) {
        // The box shows the whole raw frame, not just the data, whatever the parser had already
        // read.
        if (host)
            host->showUnexpectedData(reply.frameHex());
    } catch (...) {
        if (host)
            host->showUnexpectedData(reply.frameHex());
    }
    // Stands after the catch blocks, so a parser that throws does not leave the handler marked
    // busy.
    m_state.replyActivity.handlerBusy = false;
}

void BusReplyDispatcher::logReply(const BusReply &reply)
{
    if (!m_settings.logBusReplies || !m_services.log)
        return;
    QStringList bytes;
    bytes.reserve(reply.frame.raw.size());
    for (char c : reply.frame.raw)
        bytes << hexByte(quint8(c));
    m_services.log->logData(m_settings.rxMarker + bytes.join(m_settings.byteDelimiter), false);
}

void BusReplyDispatcher::dispatchBusReply(const BusReply &reply)
{
    // noteBusReply also counts the message for the waits; handleMessage set
    // replySeen already, which noteBusReply sets again.
    m_state.noteBusReply(quint8(reply.code), quint8(reply.err()));
    // Recording and logging come before the error check, so replies that end there are still
    // counted and logged.
    logReply(reply);

    bool bootLoader = false;
    // checkReplyError has already reported any error it returns. NoData goes on to the handler all
    // the same; other errors stop here, apart from the boot loader ones.
    const int e = checkReplyError(reply, reply.err());
    if (isBootLoaderError(e))
        bootLoader = true;
    else if (e != 0 && e != ReaderErrors::NoData)
        return;
    // The second error byte is read only for routed replies. Here NoData ends the dispatch as
    // well, and a boot loader error in either byte sets the mark.
    if (reply.routed()) {
        const int e2 = checkReplyError(reply, reply.err2());
        if (isBootLoaderError(e2))
            bootLoader = true;
        else if (e2 != 0)
            return;
    }
    ReaderReplyHost *host = m_services.host;
    // With the main window hidden, the reply has been recorded, logged and checked for errors, but
    // no parser runs and no flag below is set.
    if (host && !host->mainWindowVisible())
        return;

    ReaderReplyParsers *parsers = m_services.parsers;
    const qint32 type = m_state.identity.deviceType;
    switch (reply.code) {
    case CmdVersion:
        if (m_services.version)
            m_services.version->versionanzeigenKELVO(reply, bootLoader);
        break;
    case CmdParameter:
        // Set before any parser runs and also without one, so the flag tells that a reply came,
        // not that it was understood.
        m_state.flags.parameterReplyReceived = true;
        if (m_services.version)
            m_services.version->noteParameterReply(reply.data());
        if (parsers) {
            if (parsers->programmingInfoRunning())
                parsers->parseProgH(reply.data());
            else
                // With its area byte: the burst length [6, n] and the UHF
                // areas are told apart by it; the register follows it.
                parsers->dispatchParameterReply(reply.data(), 0, reply.err());
        }
        break;
    case CmdStatus:
        if (parsers) {
            // UHF readers' parser gets the data from its first byte on; for the others that byte
            // is cut off, and a reply of one byte gives them empty data.
            if (modDevProps::isUhfReader(type))
                parsers->uhfStatusReply(reply.data());
            else
                parsers->busStatusReply(reply.dataFrom(1));
        }
        break;
    case CmdChannels:
        if (parsers)
            parsers->dispatchChannelReply(reply.data());
        break;
    case CmdProgS:
        // The flag is set for every such reply that gets this far, while the data is parsed only
        // during a programming info run.
        m_state.flags.progSReceived = true;
        if (parsers && parsers->programmingInfoRunning())
            parsers->parseProgS(reply.data(), quint8(m_state.lastReaderError));
        break;
    case CmdSingleTag:
        if (m_services.tags)
            m_services.tags->singleTagReply(reply);
        break;
    case CmdMultiTag:
        m_state.flags.readDone = true;
        if (m_services.tags)
            m_services.tags->multiTagReply(reply);
        break;
    case CmdSecurityStatus:
        if (m_services.tags)
            m_services.tags->securityStatusReply(reply);
        break;
    case CmdAfiWritten:
        if (m_services.tags)
            m_services.tags->afiWrittenReply(reply);
        break;
    case CmdPlot:
        // A plot reply from any other reader type is dropped without a message.
        if (m_services.plot && modDevProps::isAsciiCommandReader(type))
            m_services.plot->showPlot(reply.data());
        break;
    default:
        genericReply(reply, bootLoader);
        break;
    }
}

// An error below the limit leaves lastReaderError as it was. When both bytes of a routed reply
// carry an error and the first lets the dispatch go on, the second one is what remains stored.
int BusReplyDispatcher::checkReplyError(const BusReply &reply, int error)
{
    if (error < ReaderErrors::FirstReaderError)
        return 0;
    m_state.lastReaderError = qint16(error);
    showErrorCode(reply, error);
    return error;
}

void BusReplyDispatcher::showErrorCode(const BusReply &reply, int code)
{
    // Nothing is shown for an active boot loader, although checkReplyError has stored the code.
    if (code == ReaderErrors::BootLoaderActive)
        return;
    ReaderStatusLine *line = m_services.statusLine;
    // Finding no tag is shown as an acknowledgement, not as an error, but with the sound that
    // belongs to the code.
    if (code == ReaderErrors::NoTransponder) {
        if (line)
            line->showAck(QStringLiteral("no read"), ReaderErrors::errorSound(code));
        return;
    }
    // These two failures also show the tag they concern; the error text goes to the status line
    // afterwards.
    if ((code == ReaderErrors::ReadFailure || code == ReaderErrors::WriteFailed) && m_services.tags)
        m_services.tags->showTagNumberWithStatus(reply, code, true);
    if (line)
        line->showError(ReaderErrors::busStatusText(code), ReaderErrors::errorSound(code));
}

void BusReplyDispatcher::showMessageReceived(int code)
{
    if (m_services.statusLine)
        m_services.statusLine->showAck(QStringLiteral("message received (") + hexByte(code) +
                                           QLatin1Char(')'),
                                       ReaderStatusLine::NoSound);
}

void BusReplyDispatcher::genericReply(const BusReply &reply, bool bootLoader)
{
    // Coming from dispatchBusReply, only NoData can meet this condition, as the other errors ended
    // there or set bootLoader. The return keeps the done flags below unset for it.
    if (!bootLoader && reply.err() >= ReaderErrors::FirstReaderError) {
        // Reported once more: the error check reported it already.
        showErrorCode(reply, reply.err());
        return;
    }
    // Switches on the command in the frame, not on reply.code.
    const int code = reply.frame.fields.rxCMD;
    ReaderStatusLine *line = m_services.statusLine;
    switch (code) {
    case CmdAddress:
        m_state.flags.addressReplyReceived = true;
        showMessageReceived(code);
        break;
    case CmdMode:
        m_state.flags.modeReplyReceived = true;
        showMessageReceived(code);
        break;
    case CmdWrite:
        // The tag number is shown before writeDone is set; the flag and the success line do not
        // depend on the tags service.
        if (m_services.tags)
            m_services.tags->showTagNumberWithStatus(reply, CmdWrite, false);
        m_state.flags.writeDone = true;
        if (line)
            line->showSuccess(QStringLiteral("write successful"), SoundSuccess);
        break;
    case CmdTagFunctions:
        m_state.flags.tagFunctionsDone = true;
        if (line)
            line->showSuccess(QStringLiteral("tag functions successful"), SoundSuccess);
        tagFunctionsReply(reply);
        break;
    default:
        showMessageReceived(code);
        break;
    }
}

void BusReplyDispatcher::tagFunctionsReply(const BusReply &reply)
{
    if (!m_services.data)
        return;
    // The first two data bytes are left out. Data 00 01 41 42 gives "4142 [msg:CMD_TAGFUNCTIONS
    // received]" without the ASCII option; with two bytes or fewer only the bracketed part
    // remains, after its blank.
    const QByteArray bytes = reply.dataFrom(2);
    QString text = QString::fromLatin1(bytes.toHex()).toUpper();
    if (m_settings.showTagFunctionsAscii)
        text += QStringLiteral(" (\"") + printableText(bytes) + QStringLiteral("\")");
    text += QStringLiteral(" [msg:CMD_TAGFUNCTIONS received]");
    m_services.data->dataToList(text);
}

void BusReplyDispatcher::commandReceived(const KelvoComm &dc, int msg)
{
    if (m_state.appClosing)
        return;
    // Commands are logged like replies, but go through no error check or dispatch. Only code 12
    // has an effect, and only while the reader test is open.
    logReply(BusReply{msg, dc.currentFrame()});
    DiagnosticsAndEpc *diagnosticsAndEpc = m_services.diagnosticsAndEpc;
    if (diagnosticsAndEpc && msg == MsgReaderTestDone && diagnosticsAndEpc->readerTestOpen())
        diagnosticsAndEpc->readerTestFinished();
}

void BusReplyDispatcher::crcError()
{
    // Changes no flag and no stored error, so a damaged frame does not pass for a reply in
    // ReaderState.
    if (m_services.statusLine)
        m_services.statusLine->showError(QStringLiteral("crc error"), SoundCrcError);
}

void BusReplyDispatcher::showBusError(int errnum, const QString &suffix)
{
    if (m_services.host)
        m_services.host->showBusErrorLine(KelvoComm::errorText(errnum) + suffix);
}
