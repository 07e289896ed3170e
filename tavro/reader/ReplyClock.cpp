/*
 * Measures the time from a start to the next stop and hands it to the shared reader state and the
 * optional label. The readings come from the passed clock or, without one, from the built-in
 * stopwatch; the choice is fixed at construction, so a start and its stop use the same source.
 */
#include "ReplyClock.h"

#include "ReaderState.h"
#include "ReplyClockLabel.h"
#include "WaitUntil.h"

#include <cmath>

ReplyClock::ReplyClock(ReaderState &state, ReplyClockLabel *label, const WaitClock *clock)
    : m_state(state)
    , m_label(label)
    , m_clock(clock)
{}

void ReplyClock::setLabelText(const QString &text)
{
    if (m_label)
        m_label->setReplyTimeText(text);
}

void ReplyClock::startUhr(bool clearLabel)
{
    if (clearLabel)
        setLabelText(QString());
    m_clockRunning = true;
    if (m_clock)
        m_startMs = m_clock->nowMs();
    else
        m_replyStopwatch.Start();
}

void ReplyClock::stopUhr()
{
    double elapsed = 0;
    if (m_clock) {
        m_stopMs = m_clock->nowMs();
        elapsed = double(m_stopMs - m_startMs);
    } else {
        m_replyStopwatch.Halt();
        elapsed = m_replyStopwatch.RunTime();
    }
    // A stop without a fresh start takes the other branch, so an old time is not reported twice.
    if (m_clockRunning) {
        // Halves round away from zero: 12.5 is stored as 13 and shown as "13 ms".
        m_state.lastReplyTime = qint32(std::lround(elapsed));
        setLabelText(QStringLiteral("%1 ms").arg(m_state.lastReplyTime));
        m_clockRunning = false;
    } else {
        m_state.lastReplyTime = 0;
        setLabelText(QString());
    }
}
