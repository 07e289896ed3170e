/*
 * Keeps a start and a deadline as tick counts and converts between ticks and milliseconds. Start
 * reads the counter and stores its frequency; the deadline setters and ElapsedMs convert with that
 * stored value, so Start has to come first: until then the frequency is 0 and a span converts to
 * 0.
 */
#include "CPerfTimer.h"

#include <ctime>

namespace {

constexpr qint64 kNanosecondsPerSecond = 1000000000;

class SystemCounter : public PerfCounter
{
public:
    bool now(qint64 *ticks) const override
    {
        timespec ts{};
        if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0)
            return false;
        *ticks = qint64(ts.tv_sec) * kNanosecondsPerSecond + ts.tv_nsec;
        return true;
    }
    qint64 frequency() const override { return kNanosecondsPerSecond; }
};

} // namespace

const PerfCounter &PerfCounter::system()
{
    static const SystemCounter counter;
    return counter;
}

CPerfTimer::CPerfTimer(const PerfCounter &counter)
    : m_counter(&counter)
{}

qint64 CPerfTimer::msToTicks(qint64 frequency, qint64 ms)
{
    // Without a counter every span is 0 ticks.
    return frequency == 0 ? 0 : (frequency + 500) * ms / 1000;
}

qint64 CPerfTimer::ticksToMs(qint64 frequency, qint64 ticks)
{
    // Whole ticks per millisecond: 1000000000 gives 1000000, so 2500000 ticks are 2 ms. A
    // frequency below 500 gives 0 here, and the test below keeps that from being a divisor.
    const qint64 perMs = (frequency + 500) / 1000;
    return perMs == 0 ? 0 : ticks / perMs;
}

qint64 CPerfTimer::current() const
{
    qint64 ticks = 0;
    return m_counter->now(&ticks) ? ticks : 0;
}

void CPerfTimer::Start()
{
    qint64 ticks = 0;
    m_started = true;
    if (!m_counter->now(&ticks)) {
        m_frequency = 0;
        m_start = m_deadline = 0;
        return;
    }
    m_frequency = m_counter->frequency();
    m_start = m_deadline = ticks;
}

void CPerfTimer::SetDeadline(qint64 ms)
{
    m_deadline = m_start + msToTicks(m_frequency, ms);
}

void CPerfTimer::SetDeadlineFromNow(qint64 ms)
{
    m_deadline = current() + msToTicks(m_frequency, ms);
}

bool CPerfTimer::DeadlinePassed() const
{
    // A deadline equal to the current count has not passed yet.
    return m_deadline - current() < 0;
}

qint64 CPerfTimer::ElapsedMs() const
{
    if (m_frequency == 0)
        return 0;
    return ticksToMs(m_frequency, current() - m_start);
}
