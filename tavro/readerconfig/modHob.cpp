/*
 * Sends configuration payloads under one bus command and waits, with events still running, until
 * the shared reader state shows an answer. The flag waited on is cleared before the first send, so
 * an answer left over from earlier traffic cannot end the wait. Runs of several payloads go
 * strictly one after another and stop at the first that fails, while reply values reach the
 * configuration object separately through hobConfigReceived.
 */
#include "modHob.h"

#include "CHob.h"
#include "CommandSender.h"
#include "KelvoComm.h"
#include "ReaderState.h"
#include "ReaderStatusLine.h"
#include "WaitUntil.h"
#include "modDebugOutput.h"

namespace {

// The bus control's received message holds the reply's data bytes,
// counted from 1.
constexpr int FirstDataByte = 1;

} // namespace

modHob::modHob(CHob &hob, CommandSender &sender)
    : m_hob(hob)
    , m_sender(sender)
{}

bool modHob::requestConfigByte(quint8 idx, quint8 mode, int timeoutMs, int maxCount)
{
    // Its waits run events, so a timer tick can ask again while a request
    // still waits: the nested call gives up at once.
    if (m_running)
        return false;
    m_running = true;
    ReaderState &state = m_sender.state();
    modDebugOutput *trace = m_services.trace;
    if (trace)
        trace->debugPrintF(
            QStringLiteral("requestConfigByte idx %1 mode %2 timeout %3 maxcount %4"), int(idx),
            int(mode), timeoutMs, maxCount);
    // Cleared once, not per try, so a late answer to an earlier try still counts for the next one,
    // which asks for the same index.
    state.lastReply.configReceived = 0;
    bool ok = false;
    // A timeout of 0 becomes 1000 ms; 250 stays 250.
    const int wait = timeoutMs == 0 ? ReplyTimeoutMs : timeoutMs;
    // With maxCount 3 and no matching reply the command goes out three times; with 0 or less
    // nothing is sent and the result is false.
    for (int remaining = maxCount; remaining > 0 && !ok; --remaining) {
        // Leaves by break, not return, so that m_running is reset below; otherwise every later
        // request would be refused.
        if (state.appClosing)
            break;
        if (trace)
            trace->debugPrintF(QStringLiteral("requestConfigByte attempts remaining %1"),
                               remaining);
        m_sender.sendBusCommand(CmdConfig, {idx, mode});
        waitUntil(
            [&] {
                if (!state.lastReply.configReceived)
                    return false;
                const quint8 first = m_sender.dc().rxByte(FirstDataByte);
                if (trace)
                    trace->debugPrintF(QStringLiteral("configRecieved IDX %1"), int(first));
                if (first == idx)
                    return true;
                // A reply for another index is dropped and the wait goes on for the rest of its
                // time: with idx 5, a reply starting with 7 does not end the try.
                state.lastReply.configReceived = 0;
                return false;
            },
            wait, &state.appClosing, m_services.clock);
        // The wait's own result is ignored; flag and index together decide whether this try
        // succeeded.
        ok = state.lastReply.configReceived && m_sender.dc().rxByte(FirstDataByte) == idx;
    }
    if (trace)
        trace->debugPrint(ok ? QStringLiteral("requestConfigByte ok")
                             : QStringLiteral("requestConfigByte ***FAILED"));
    m_running = false;
    return ok;
}

bool modHob::sendAndWait(const QByteArray &bytes, bool acknowledge)
{
    ReaderState &state = m_sender.state();
    if (state.appClosing)
        return false;
    // Cleared before the send, because clearing afterwards could wipe out an answer that has
    // already come in.
    if (acknowledge)
        state.flags.configAcknowledged = false;
    else
        state.lastReply.configReceived = 0;
    m_sender.sendBusCommandBytes(CmdConfig, bytes);
    const auto arrived = [&state, acknowledge] {
        return acknowledge ? state.flags.configAcknowledged : state.lastReply.configReceived != 0;
    };
    // A timeout and a closing program both count as failure, which also ends the caller's run.
    return waitUntil(arrived, ReplyTimeoutMs, &state.appClosing, m_services.clock) ==
           WaitResult::Satisfied;
}

bool modHob::sendRequestString(const QByteArray &bytes)
{
    return sendAndWait(bytes, false);
}

bool modHob::sendSetString(const QByteArray &bytes)
{
    return sendAndWait(bytes, true);
}

void modHob::requestHobConfiguration()
{
    if (m_services.suppressMessageBoxes)
        m_services.suppressMessageBoxes(true);
    const int count = m_hob.cfgRequestStringsCount();
    // Payloads are numbered from 1, so a count of 3 asks for 1, 2 and 3.
    for (int n = 1; n <= count; ++n)
        if (!sendRequestString(m_hob.cfgRequestString(n)))
            break;
    // Reached after a failed request too, so the boxes never stay off.
    if (m_services.suppressMessageBoxes)
        m_services.suppressMessageBoxes(false);
}

bool modHob::setHobConfiguration()
{
    if (m_services.suppressMessageBoxes)
        m_services.suppressMessageBoxes(true);
    // Builds the strings from the current values, so it has to come before the count and the
    // strings are read.
    m_hob.initCfgSetStrings();
    bool all = true;
    const int count = m_hob.cfgSetStringsCount();
    // If the second of four strings gets no acknowledge, the third and fourth are not sent.
    for (int n = 1; n <= count && all; ++n)
        all = sendSetString(m_hob.cfgSetString(n));
    if (m_services.suppressMessageBoxes)
        m_services.suppressMessageBoxes(false);
    if (all && m_services.statusLine)
        m_services.statusLine->showSuccess(QStringLiteral("configuration updated"),
                                           SoundConfigUpdated);
    return all;
}

void modHob::hobConfigReceived(const QByteArray &valueBytes, int position)
{
    // Position is an offset from the first data byte: 0 reads byte 1, 2 reads byte 3.
    const quint8 index = m_sender.dc().rxByte(FirstDataByte + position);
    m_hob.cfgReceived(index, valueBytes);
}

void modHob::setConcentratorFirmware(qint32 firmwareVersion)
{
    m_hob.setFirmwareVersion(firmwareVersion);
}
