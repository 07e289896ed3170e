/*
 * Arms, expires and cancels a single-shot QTimer, reporting through the shared flag
 * timeoutElapsed.
 */
#include "TimeoutTimer.h"

#include "ReaderState.h"

TimeoutTimer::TimeoutTimer(ReaderState &state, QObject *parent)
    : QObject(parent)
    , m_state(state)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &TimeoutTimer::timerTimeout);
}

void TimeoutTimer::startTimeoutTimer(int ms)
{
    // Cleared before the start, so that polling code does not take an earlier expiry for this one.
    m_state.flags.timeoutElapsed = false;
    m_timer.start(ms);
}

void TimeoutTimer::stopTimeoutTimer()
{
    if (m_state.appClosing)
        return;
    m_timer.stop();
    m_state.flags.timeoutElapsed = false;
}

void TimeoutTimer::timerTimeout()
{
    m_timer.stop();
    m_state.flags.timeoutElapsed = true;
}
