/*
 * Collapses repeated resize calls into one call of the layout function. The constructor takes over
 * the timer's onTimeout, so each ResizeDebounce needs a timer of its own.
 */
#include "ResizeDebounce.h"

namespace {
constexpr int MaxTimerInterval = 65535;
}

QtDebounceTimer::QtDebounceTimer()
{
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        if (onTimeout)
            onTimeout();
    });
}

ResizeDebounce::ResizeDebounce(DebounceTimer &timer, std::function<void()> layout)
    : m_timer(timer)
    , m_layout(std::move(layout))
{
    m_timer.onTimeout = [this] { tick(); };
}

void ResizeDebounce::setInterval(int intervalMs)
{
    m_interval = (intervalMs < 0 || intervalMs > MaxTimerInterval) ? 0 : intervalMs;
}

void ResizeDebounce::resized()
{
    if (m_interval == 0) {
        m_layout();
        return;
    }
    m_timer.stop();
    m_timer.start(m_interval);
}

void ResizeDebounce::tick()
{
    // Stopped before the layout runs, so a timer that repeats does not lay out again without a new
    // resize.
    m_timer.stop();
    m_layout();
}
