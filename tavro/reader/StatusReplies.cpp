/*
 * Takes status replies in ASCII, bus and UHF form, acknowledges each and passes it to whatever
 * views are connected. ASCII and bus replies first update the long-range record in the shared
 * state, from which the diagnostics window and the panel are then filled. UHF replies are split by
 * device type into module registers, which also drive the sweep test and the tag finder, and
 * measurement records. Every service is optional, and a missing one just drops its part.
 */
#include "StatusReplies.h"

#include "DiagnosticsAndEpc.h"
#include "LongRangeStatusRecord.h"
#include "ReaderState.h"
#include "ReaderStatusLine.h"
#include "ReaderStatusPanel.h"
#include "ReplyDataWindow.h"
#include "StatusReplyHost.h"
#include "modDevProps.h"

StatusReplies::StatusReplies(ReaderState &state)
    : m_state(state)
{}

QString StatusReplies::hexText(const QByteArray &bytes)
{
    // Two digits a byte with leading zeros: the bytes 0A FF give "0AFF".
    return QString::fromLatin1(bytes.toHex()).toUpper();
}

void StatusReplies::ack()
{
    if (m_services.statusLine)
        m_services.statusLine->showAck(QStringLiteral("status received"), SoundDataReceived);
}

void StatusReplies::sound(int event)
{
    if (m_services.data)
        m_services.data->playEventSound(event);
}

void StatusReplies::showPanel()
{
    if (m_services.panel)
        m_services.panel->showStatus(m_state.longRangeStatus, m_state.identity.deviceType);
}

void StatusReplies::noiseMonitor(const QString &text)
{
    StatusReplyHost *windows = m_services.windows;
    // With the monitor closed the text is dropped, not kept for later.
    if (windows && windows->noiseMonitorOpen()) {
        // The noise log's line goes on with this text: it brings its own comma.
        windows->setNoiseDiagString(QLatin1Char(',') + text);
        windows->showNoiseLevel(false);
    }
}

// A reply of 9 characters loses one and one of 10 loses two, so both leave 8 hex digits. The
// record must be stored before the windows are called, as they are given the stored one.
void StatusReplies::asciiStatusReply(const QString &reply)
{
    // An even length means the optional character after the letter.
    const QString record = reply.mid(reply.size() % 2 == 0 ? 2 : 1);
    m_state.longRangeStatus.fromHexText(record);
    ack();
    StatusReplyHost *windows = m_services.windows;
    if (windows && windows->readerStatusWindowOption())
        windows->showDiagnosticsOrvik(m_state.longRangeStatus);
    showPanel();
    noiseMonitor(record);
    sound(SoundStatusReceived);
}

void StatusReplies::busStatusReply(const QByteArray &data)
{
    // Too short a record leaves the last one as it was.
    m_state.longRangeStatus.fromBytes(data);
    ack();
    StatusReplyHost *windows = m_services.windows;
    if (windows && windows->readerStatusWindowOption())
        windows->showDiagnosticsMox(m_state.longRangeStatus);
    showPanel();
    // The limit counts bytes, not digits, so the text has up to twice as many characters; a
    // shorter record is shown whole.
    noiseMonitor(hexText(data.left(NoiseBytesHf)));
    sound(SoundStatusReceived);
}

void StatusReplies::uhfStatusReply(const QByteArray &data)
{
    ack();
    // The device type alone selects the reading of the data; its content is not examined here.
    if (modDevProps::isGen2Device(m_state.identity.deviceType))
        moduleStatus(data);
    else
        measurementRecord(data);
    sound(SoundStatusReceived);
}

void StatusReplies::measurementRecord(const QByteArray &data)
{
    StatusReplyHost *windows = m_services.windows;
    if (!windows)
        return;
    // Has to come first: the reader test and the diagnostics window below are called without the
    // data and depend on what was parsed here.
    windows->parseZubStatus(data);
    if (m_services.diagnosticsAndEpc && m_services.diagnosticsAndEpc->readerTestOpen())
        m_services.diagnosticsAndEpc->readerTestAddZubMessung();
    if (windows->readerStatusWindowOption())
        windows->showDiagnosticsJom();
    noiseMonitor(hexText(data.left(NoiseBytesUhf)));
}

void StatusReplies::moduleStatus(const QByteArray &data)
{
    StatusReplyHost *windows = m_services.windows;
    DiagnosticsAndEpc *diagnosticsAndEpc = m_services.diagnosticsAndEpc;
    if (!windows)
        return;
    const bool statusWindow = windows->readerStatusWindowOption();
    // Both flags can be true only with a service present, so the calls further down need no null
    // check of their own.
    const bool sweep = diagnosticsAndEpc && diagnosticsAndEpc->sweepTestRunning();
    const bool finder = diagnosticsAndEpc && diagnosticsAndEpc->tagFinderRunning();
    if (!statusWindow && !sweep && !finder)
        return;
    if (statusWindow)
        windows->showDiagnosticsKiv(data);
    if (!sweep && !finder)
        return;
    // Read once for both users, and only when the sweep or the finder is running.
    const StatusReplyHost::ModuleRegisters reg = windows->moduleRegisters(data);
    if (sweep) {
        // Mode 0 ends the sweep; any other mode passes the reported power on as the next sweep
        // value.
        if (reg.rfMode == 0)
            diagnosticsAndEpc->sweepStopTest(false);
        else
            diagnosticsAndEpc->sweepNewSweap(reg.transmitPower);
    }
    // Not an alternative to the sweep: one reply may serve both. The finder flag was read before
    // the sweep was called, so it shows the state on arrival.
    if (finder) {
        if (reg.rfMode == 0)
            diagnosticsAndEpc->tagFinderPowerOff(reg.transmitPower);
        else
            diagnosticsAndEpc->tagFinderPowerStep(reg.transmitPower);
    }
}
