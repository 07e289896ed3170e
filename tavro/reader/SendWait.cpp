/*
 * Sends reader commands and holds the caller until the reply handlers have recorded an outcome in
 * the shared ReaderState. The handlers run from the events processed during the wait, so the code
 * here looks only at counters, flags and the last error and does not parse replies itself. Tag
 * commands build their data bytes, go through runTagCommand, which resets cancel, done flag and
 * accepted errors, and then enter the resend loop of sendAndWait. Each wait goes through one
 * helper, which also turns the program's closing into a cancel.
 */
#include "SendWait.h"

#include "BusyInfoWindow.h"
#include "CancelState.h"
#include "CommandSender.h"
#include "KelvoComm.h"
#include "ReaderCommands.h"
#include "ReaderHost.h"
#include "ReaderState.h"
#include "modDevProps.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kBoj90SerialBytes = 3;
constexpr double kReplyErrorWaitSeconds = 1.0;

qint64 toMs(double seconds)
{
    // Rounds instead of cutting off: 0.0296 s is 29.6 and gives 30 ms.
    return qint64(std::llround(seconds * 1000.0));
}

} // namespace

SendWait::SendWait(CommandSender &sender, ReaderCommands &commands, CancelState &cancel)
    : SendWait(sender, commands, cancel, Services())
{}

// The state is taken from the sender by reference, so the waits watch the same record the sender
// works with. Sender, commands and cancel state must outlive this object.
SendWait::SendWait(CommandSender &sender, ReaderCommands &commands, CancelState &cancel,
                   const Services &services)
    : m_sender(sender)
    , m_commands(commands)
    , m_state(sender.state())
    , m_cancel(cancel)
    , m_services(services)
{}

qint64 SendWait::now() const
{
    // Must be the clock that wait() passes to waitUntil, because sendAndWait computes its
    // remaining times from this reading.
    return m_services.clock ? m_services.clock->nowMs() : m_steady.nowMs();
}

bool SendWait::cancelled() const
{
    return m_cancel.cancelRequested || m_state.appClosing;
}

// A negative time, as when a deadline has already passed, counts as 0.
SendWait::Outcome SendWait::wait(const std::function<bool()> &condition, qint64 ms)
{
    // waitUntil knows only the cancel flag. Closing therefore ends the wait as if the condition
    // were met, and this variable turns that result into Cancelled afterwards.
    bool closing = false;
    const WaitResult r = waitUntil(
        [&] {
            if (m_state.appClosing) {
                closing = true;
                return true;
            }
            return condition();
        },
        std::max<qint64>(ms, 0), &m_cancel.cancelRequested,
        m_services.clock ? m_services.clock : &m_steady);
    if (closing || r == WaitResult::Cancelled)
        return Outcome::Cancelled;
    return r == WaitResult::Satisfied ? Outcome::Condition : Outcome::TimedOut;
}

int SendWait::waitForReply(double seconds)
{
    if (cancelled())
        return -1;
    const quint64 seen = m_state.replyActivity.messageCount;
    // The send cleared lastReply; a reply counted since the wait began also
    // ends it, in case a nested send cleared the record again meanwhile.
    const Outcome r = wait(
        [&] {
            return m_state.lastReply.replyReceived != 0 ||
                   m_state.replyActivity.messageCount != seen;
        },
        toMs(seconds));
    return r == Outcome::Condition ? 0 : -1;
}

int SendWait::waitReplyError(int command)
{
    // The first reply decides: one to another command gives -2 at once, without waiting on for the
    // right one.
    if (waitForReply(kReplyErrorWaitSeconds) == -1)
        return -1;
    if (m_state.lastReply.command != command)
        return -2;
    return m_state.lastReply.error;
}

int SendWait::waitReplyMatch(double seconds, int command, int error)
{
    if (waitForReply(seconds) == -1)
        return -1;
    // The command is compared before the error, so a reply wrong in both gives -2. Expecting
    // command 5 with error 0, a reply 5 with error 2 gives -3.
    if (command != -1 && m_state.lastReply.command != command)
        return -2;
    if (error != -1 && m_state.lastReply.error != error)
        return -3;
    return 0;
}

int SendWait::versionAndWait(double seconds)
{
    // Both flags are cleared before the request: an old version flag would pass for success, and
    // an old cancel would end the wait at once.
    m_state.flags.versionReceived = false;
    m_cancel.cancelRequested = false;
    m_commands.requestVersion();
    const int r = waitForReply(seconds);
    // Any reply ends the wait, so only the flag tells whether it was the version.
    return (r == -1 || !m_state.flags.versionReceived) ? -1 : 0;
}

void SendWait::setAcceptedErrors(const QList<quint8> &codes)
{
    // The last error is reset with the list; otherwise one left by an earlier command could end
    // the next wait.
    m_state.acceptedErrors = codes;
    m_state.lastReaderError = 0;
}

bool SendWait::isAcceptedError() const
{
    return m_state.lastReaderErrorIn(m_state.acceptedErrors);
}

// The caller clears `doneFlag` and sets the accepted errors beforehand: a flag still true would
// count as success right after the first send. False covers cancel, accepted error and time-out
// alike.
bool SendWait::sendAndWait(bool &doneFlag)
{
    m_state.replyActivity.replySeen = false;
    bool otherReplySeen = false;
    const qint64 overall = now() + OverallMs;
    // This wait's own message and accepted errors: a wait nested in this one
    // prepares its own message in the bus control and sets its own list.
    KelvoComm &dc = m_sender.dc();
    const int cmd = dc.txCMD();
    const QByteArray data = dc.msgBufferTx().Value(0).left(dc.msgBufferTx().Count());
    const QList<quint8> acceptedErrors = m_state.acceptedErrors;
    auto accepted = [&] { return m_state.lastReaderErrorIn(acceptedErrors); };
    auto send = [&] {
        dc.setTxCMD(cmd);
        dc.msgBufferTx().Clear();
        dc.msgBufferTx().AppendBytes(data);
        m_sender.sendBusMessage();
    };

    while (now() < overall) {
        if (cancelled())
            return false;
        // Replies are counted from before the send: the loopback and a fast
        // link may answer inside it.
        quint64 seen = m_state.replyActivity.messageCount;
        send();
        // With no reply at all the message goes out at about 0, 2000 and 4000 ms, and the last
        // wait is cut to the 1000 ms left of the overall time.
        qint64 window = now() + ResendAfterMs;
        for (;;) {
            const Outcome r = wait(
                [&] {
                    return doneFlag || accepted() || m_state.replyActivity.messageCount != seen;
                },
                std::min(window, overall) - now());
            if (r == Outcome::Cancelled)
                return false;
            // The done flag is tested before the accepted errors, so success wins when both are
            // present.
            if (doneFlag)
                return true;
            if (accepted())
                return false;
            // Silence leaves the inner loop, and the outer one sends again if time remains.
            if (r == Outcome::TimedOut)
                break;
            // Some other reply (an error, an unsolicited message): send again
            // after a short pause. Events run during the pause, so the awaited
            // reply may still come in it; then there is nothing to resend.
            m_state.replyActivity.replySeen = false;
            otherReplySeen = true;
            seen = m_state.replyActivity.messageCount;
            if (wait([&] { return doneFlag || accepted(); }, ResendPauseMs) == Outcome::Cancelled)
                return false;
            if (doneFlag)
                return true;
            if (accepted())
                return false;
            // Replies that came in during the pause are answered by this one resend; counting from
            // here keeps them from causing another.
            seen = m_state.replyActivity.messageCount;
            send();
            window = now() + ResendAfterMs;
        }
        if (now() >= overall)
            break;
    }
    // The pauses above cleared the shared flag, so the local note is put back: after a time-out
    // the caller can tell other replies from silence.
    m_state.replyActivity.replySeen = otherReplySeen;
    return false;
}

bool SendWait::sendOnceAndWait(bool &doneFlag, double seconds)
{
    m_state.replyActivity.replySeen = false;
    // Taken before the send, so that a reply arriving inside it still counts.
    const quint64 seen = m_state.replyActivity.messageCount;
    const QList<quint8> acceptedErrors = m_state.acceptedErrors;
    m_sender.sendBusMessage();
    auto accepted = [&] { return m_state.lastReaderErrorIn(acceptedErrors); };
    const Outcome r =
        wait([&] { return doneFlag || accepted() || m_state.replyActivity.messageCount != seen; },
             toMs(seconds));
    if (r == Outcome::Cancelled)
        return false;
    // An accepted error, a foreign reply and a time-out normally leave the flag false. As in
    // sendAndWait, the caller has to clear it first.
    return doneFlag;
}

// The outcome stays in `doneFlag`, one of the shared state flags; the return value of sendAndWait
// is not passed on.
void SendWait::runTagCommand(int cmd, const QByteArray &data, bool &doneFlag)
{
    KelvoComm &dc = m_sender.dc();
    dc.setTxCMD(cmd);
    dc.msgBufferTx().Clear();
    dc.msgBufferTx().AppendBytes(data);
    if (m_services.host)
        m_services.host->suppressSounds(true);
    m_cancel.cancelRequested = false;
    doneFlag = false;
    setAcceptedErrors({ErrCardType});
    sendAndWait(doneFlag);
    // Reached after success, error, cancel and time-out alike, so the sounds do not stay off.
    if (m_services.host)
        m_services.host->suppressSounds(false);
}

void SendWait::sendReadBlocks(const TagCommand &command)
{
    QByteArray data;
    // Each number goes out as one byte: 4 blocks of tag type 9 from block 2 begin with 04 09 02,
    // followed by the serial number.
    data.append(char(command.blockCount));
    data.append(char(command.tagType));
    data.append(char(command.firstBlock));
    // The whole serial number, also on a 0x203C reader.
    data.append(command.serialNumber);
    runTagCommand(ReaderCommands::CmdReadTag, data, m_state.flags.readDone);
}

void SendWait::sendWriteBlocks(const TagCommand &command)
{
    QByteArray data;
    data.append(char(command.blockCount));
    data.append(char(command.tagType));
    data.append(char(command.firstBlock));
    data.append(char(command.blockSize));
    // This reader type gets only the first three bytes: E0 07 00 12 goes out as E0 07 00. The data
    // follows directly, so the length of the serial number decides where it begins.
    if (m_state.identity.deviceType == modDevProps::TypeBoj90)
        data.append(command.serialNumber.left(kBoj90SerialBytes));
    else
        data.append(command.serialNumber);
    data.append(command.data);
    runTagCommand(ReaderCommands::CmdWriteTag, data, m_state.flags.writeDone);
}

void SendWait::sendTransponderCommand(const TagCommand &command)
{
    // Unlike a read or write, this carries no block count or first block; the command's own data
    // follows the serial number unchanged.
    QByteArray data;
    data.append(char(command.tagType));
    data.append(char(command.blockSize));
    data.append(command.serialNumber);
    data.append(command.data);
    runTagCommand(ReaderCommands::CmdTagFunctions, data, m_state.flags.tagFunctionsDone);
}

void SendWait::showPresentTransponderInfo(const QString &serialNumber, const QString &title)
{
    // Only shows the dialog and returns without waiting; an empty serial number selects the
    // general wording.
    if (!m_services.windows)
        return;
    const QString status = serialNumber.isEmpty()
                               ? QStringLiteral("make sure that a transponder is present !")
                               : QStringLiteral("make sure that the transponder <") + serialNumber +
                                     QStringLiteral("> is present !");
    m_services.windows->showBusyInfo(title, status, BusyInfoWindow::Cancel::Offered);
}
