#include "WaitUntil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace {

class SteadyClock : public WaitClock
{
public:
    SteadyClock() { m_timer.start(); }
    qint64 nowMs() const override { return m_timer.elapsed(); }

private:
    QElapsedTimer m_timer;
};

// How often a wait wakes up without any event; short enough for flags set
// outside the event system, long enough to cost nothing.
constexpr int kTickMs = 5;

} // namespace

WaitResult waitUntil(const std::function<bool()> &condition, qint64 timeoutMs,
                     const bool *cancelRequested, const WaitClock *clock)
{
    SteadyClock steady;
    const WaitClock &time = clock ? *clock : steady;
    const qint64 start = time.nowMs();

    auto state = [&]() -> std::optional<WaitResult> {
        if (condition && condition())
            return WaitResult::Satisfied;
        if (cancelRequested && *cancelRequested)
            return WaitResult::Cancelled;
        if (timeoutMs >= 0 && time.nowMs() - start >= timeoutMs)
            return WaitResult::TimedOut;
        return std::nullopt;
    };
    if (auto done = state())
        return *done;

    QEventLoop loop;
    QTimer tick;
    tick.setInterval(kTickMs);
    tick.setTimerType(Qt::PreciseTimer);
    std::optional<WaitResult> result;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (!result)
            result = state();
        if (result)
            loop.quit();
    });
    tick.start();
    // Every batch of events may change the condition; test it after each one.
    while (!result) {
        loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
        if (!result)
            result = state();
    }
    return *result;
}

WaitResult waitFor(qint64 ms, const bool *cancelRequested, const WaitClock *clock)
{
    const WaitResult r = waitUntil(nullptr, ms, cancelRequested, clock);
    return r == WaitResult::TimedOut ? WaitResult::Satisfied : r;
}
