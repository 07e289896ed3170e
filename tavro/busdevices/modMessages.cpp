/*
 * Decides for each numbered frame whether it is taken or dropped, and answers the concentrator
 * with command 0x37. Accepted frames raise a pending count that leads to an acknowledgement at the
 * burst length; for an incomplete burst the timer started in between does so through
 * msgCountTimeout. While the burst length is unknown, numbered frames are dropped and the timer's
 * expiry requests it, until takeBurstLength stores the answer.
 */
#include "modMessages.h"

#include "CIniFile.h"
#include "CommandSender.h"
#include "ConfigByteRequest.h"
#include "KelvoComm.h"
#include "ReaderState.h"
#include "modDebugOutput.h"

#include <QByteArray>
#include <QList>
#include <limits>

namespace {
const QString kSection = QStringLiteral("MsgCountHandler");
} // namespace

template <typename... Values>
void modMessages::trace(const QString &text, const Values &...values)
{
    if (m_services.trace)
        m_services.trace->debugPrintF(text, values...);
}

bool modMessages::programClosing() const
{
    return m_services.state && m_services.state->appClosing;
}

void modMessages::loadMsgCountSettings(const CIniFile &ini)
{
    setSettings(readSettings(ini));
}

modMessages::Settings modMessages::readSettings(const CIniFile &ini)
{
    Settings s;
    s.handler = ini.GetNumber(kSection, QStringLiteral("Handler"), 1) != 0;
    s.msgTimer = ini.GetNumber(kSection, QStringLiteral("MsgTimer"), 100);
    s.msgBurstLen = ini.GetNumber(kSection, QStringLiteral("MsgBurstLen"), 10);
    s.msgBurstLenAuto = ini.GetNumber(kSection, QStringLiteral("MsgBurstLenAuto"), 1) != 0;
    s.maxErrors = ini.GetNumber(kSection, QStringLiteral("MaxErrors"), 250);
    return s;
}

void modMessages::setSettings(const Settings &settings)
{
    m_settings = settings;
    // Bounded to what qint16 holds: -5 becomes 0 and 40000 becomes 32767. With 0 or 1 an accepted
    // message is acknowledged at once, because the pending count is already 1 when compared.
    m_burstLength =
        qint16(qBound(0, settings.msgBurstLen, int(std::numeric_limits<qint16>::max())));
    if (!settings.msgBurstLenAuto)
        m_burstLengthKnown = true;
    if (settings.handler) {
        trace(QStringLiteral("MaxPendingFrames %1 MsgCountTimeout %2 MsgCountMaxErrors %3"),
              int(m_burstLength), settings.msgTimer, settings.maxErrors);
        trace(settings.msgBurstLenAuto ? QStringLiteral("MaxPendingFramesAuto is ON")
                                       : QStringLiteral("MaxPendingFramesAuto is OFF"));
    } else {
        trace(QStringLiteral("MsgCountHandler disabled"));
    }
}

void modMessages::resetMsgCounter()
{
    m_expectedNumber = 1;
    m_lastNumber = 0;
    m_pendingCount = 0;
    m_errorCount = 0;
}

bool modMessages::checkMessageNumber(const KelvoRxFields &frame)
{
    // False lets the frame through and true drops it; frames without a number, or that start as a
    // command, pass without touching the counters.
    if (!frame.hasMessageNumber || frame.startIsCommand)
        return false;
    if (!m_burstLengthKnown) {
        // Dropped until the concentrator has said how many it sends at once;
        // the timer's expiry asks it.
        startMsgCountTimer();
        return true;
    }
    const int number = frame.messageNumber;
    if (number == 0) {
        // The concentrator restarted its numbering: 0 is taken at any time.
        m_expectedNumber = 0;
        m_lastNumber = 0;
        m_pendingCount = 0;
    }
    // A 0 matches here after the block above, counts as the first pending message and makes 1 the
    // next expected number.
    if (number == m_expectedNumber) {
        trace(QStringLiteral("received message %1 == expected message %2"), number,
              int(m_expectedNumber));
        m_errorCount = 0;
        m_lastNumber = qint16(number);
        // The count wraps past 0, which is kept for a restart: 254 is followed by 255, and 255 by
        // 1.
        m_expectedNumber = m_expectedNumber + 1 > HighestNumber ? 1 : m_expectedNumber + 1;
        ++m_pendingCount;
        trace(QStringLiteral("PendingMessages %1 (max %2)"), int(m_pendingCount),
              int(m_burstLength));
        // With a burst length of 10, messages one to nine start the timer and the tenth sends the
        // acknowledgement.
        if (m_pendingCount < m_burstLength) {
            startMsgCountTimer();
        } else {
            trace(QStringLiteral("going to quit MaxPendingMessages"));
            acknowledgeMessages();
        }
        return false;
    }
    // Held at its maximum: wrong numbers may keep coming faster than the
    // timer, and the count only has to stay above MaxErrors.
    if (m_errorCount < std::numeric_limits<qint16>::max())
        ++m_errorCount;
    trace(QStringLiteral("received message %1 != expected message %2 *** errorcount %3"), number,
          int(m_expectedNumber), int(m_errorCount));
    // The expected number stays as it is. If 5 is expected and 7 arrives, 7 is dropped and the
    // timer's acknowledgement names 4 with the error mark.
    startMsgCountTimer();
    return true;
}

void modMessages::msgCountTimeout()
{
    trace(QStringLiteral("TimerMsgCount_TimeoutHandler"));
    if (m_burstLengthKnown) {
        // Gives up waiting for the expected number, by default at the 251st error. Since the last
        // number and the errors are cleared first, the acknowledgement below goes out as a plain
        // 0, the same data as sendMsgCountReset.
        if (m_errorCount > m_settings.maxErrors) {
            trace(QStringLiteral("MaxErrorCount reached, resetting"));
            m_lastNumber = 0;
            m_expectedNumber = 1;
            m_errorCount = 0;
        }
        acknowledgeMessages();
        return;
    }
    // The timer keeps running: each expiry asks again until the length has
    // come; a tick during a running request finds it busy and returns.
    if (m_services.config)
        m_services.config->requestConfigByte(BurstLengthIndex, BurstLengthMode,
                                             BurstRequestTimeoutMs, BurstRequestTries);
}

void modMessages::acknowledgeMessages()
{
    if (programClosing())
        return;
    stopMsgCountTimer();
    // The error count is not cleared here, so the mark is repeated until the expected number
    // arrives or the counters are reset.
    if (m_errorCount == 0)
        sendAcknowledge(m_lastNumber);
    else
        sendAcknowledgeWithErrors(m_lastNumber);
    m_pendingCount = 0;
}

void modMessages::sendMsgCountReset()
{
    quietSend({0});
    m_expectedNumber = 1;
    m_pendingCount = 0;
}

void modMessages::startMsgCountTimer()
{
    if (programClosing() || !m_services.dc)
        return;
    m_services.dc->TimerMsgCountStart(m_settings.msgTimer);
}

void modMessages::stopMsgCountTimer()
{
    if (m_services.dc)
        m_services.dc->TimerMsgCountStop();
}

void modMessages::sendAcknowledge(int n)
{
    trace(QStringLiteral("acknowledge %1"), n);
    quietSend({n & 0xFF});
}

void modMessages::sendAcknowledgeWithErrors(int n)
{
    trace(QStringLiteral("acknowledge %1"), n);
    quietSend({n & 0xFF, ErrorMark});
}

void modMessages::quietSend(const QList<int> &data)
{
    if (programClosing() || !m_services.sender)
        return;
    ReaderState &state = m_services.sender->state();
    // An acknowledgement leaves the reply time and the status line alone.
    const bool saved = state.quietSend;
    state.quietSend = true;
    m_services.sender->sendBusCommand(CmdAcknowledge, data);
    // Puts back the earlier value instead of false, so a caller that was already sending quietly
    // stays quiet.
    state.quietSend = saved;
}

void modMessages::takeBurstLength(const QByteArray &data)
{
    if (data.size() < 2 || quint8(data.at(0)) != BurstLengthIndex)
        return;
    // Read as unsigned, so a reported 200 stays 200 and does not turn negative.
    m_burstLength = quint8(data.at(1));
    m_burstLengthKnown = true;
    trace(QStringLiteral("!Received MaxPendigMessages=%1"), int(m_burstLength));
}
