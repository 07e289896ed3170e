#pragma once

#include <QtGlobal>

// The counter every wait and time-out of the program is measured on: a
// monotonic count of ticks with a fixed frequency. Tests hand in their own
// counter and step it.
class PerfCounter
{
public:
    virtual ~PerfCounter() = default;
    // Current count; false when the counter is not available.
    virtual bool now(qint64 *ticks) const = 0;
    // Ticks per second (0 when not available).
    virtual qint64 frequency() const = 0;

    // The system's monotonic clock in nanoseconds.
    static const PerfCounter &system();
};

// A start and a deadline on a PerfCounter. Milliseconds are converted the
// program's one way, in integers: a span of m ms is (frequency + 500) * m /
// 1000 ticks, and t ticks are t / ((frequency + 500) / 1000) ms.
class CPerfTimer
{
public:
    explicit CPerfTimer(const PerfCounter &counter = PerfCounter::system());

    // Start and deadline become the current count; with no counter, the
    // frequency and both values become 0.
    void Start();
    // The deadline lies the span after the start / after the current count.
    void SetDeadline(qint64 ms);
    void SetDeadlineFromNow(qint64 ms);
    // True once the deadline minus the current count is negative.
    bool DeadlinePassed() const;
    qint64 ElapsedMs() const;
    bool started() const { return m_started; }

    qint64 m_start = 0;
    qint64 m_deadline = 0;

    static qint64 msToTicks(qint64 frequency, qint64 ms);
    static qint64 ticksToMs(qint64 frequency, qint64 ticks);

private:
    qint64 current() const;

    const PerfCounter *m_counter;
    qint64 m_frequency = 0;
    bool m_started = false;
};
