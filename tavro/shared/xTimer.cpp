#include "xTimer.h"

#include <chrono>

namespace {
using Clock = std::chrono::steady_clock;
// One count is one clock tick; the tick must be a whole fraction of a second.
static_assert(Clock::period::num == 1);
} // namespace

xTimer::xTimer()
    : m_frequency(Clock::period::den / Clock::period::num)
{}

qint64 xTimer::counter()
{
    return static_cast<qint64>(Clock::now().time_since_epoch().count());
}

double xTimer::elapsedMs() const
{
    return static_cast<double>(m_stopCount - m_startCount) / static_cast<double>(m_frequency) *
           1000.0;
}

void xTimer::Calibrieren()
{
    m_startCount = counter();
    m_stopCount = counter();
    m_calibrationMs = elapsedMs();
}

void xTimer::Halt()
{
    m_stopCount = counter();
}

void xTimer::Start()
{
    m_startCount = counter();
}

double xTimer::RunTime() const
{
    return elapsedMs() - m_calibrationMs;
}
