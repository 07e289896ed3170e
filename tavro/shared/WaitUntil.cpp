#include "WaitUntil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace {

// How often a wait wakes up without any event; short enough for flags set
// outside the event system, long enough to cost nothing.
constexpr int kTickMs = 5;

// Counts the events the application delivers while a wait sleeps, apart from
// the wait's own tick, so the wait can tell a quiet tick from a busy one.
class EventCount : public QObject
{
public:
    explicit EventCount(const QObject *ownTick)
        : m_ownTick(ownTick)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~EventCount() override
    {
        if (QCoreApplication *app = QCoreApplication::instance())
            app->removeEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *) override
    {
        if (watched != m_ownTick)
            ++count;
        return false;
    }

private:
    const QObject *m_ownTick;
};

} // namespace

WaitResult waitUntil(const std::function<bool()> &condition, qint64 timeoutMs,
                     const bool *cancelRequested, const WaitClock *clock)
{
    SteadyWaitClock steady;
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
    tick.setSingleShot(true);
    std::optional<WaitResult> result;
    bool ticked = false;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        ticked = true;
        if (!result)
            result = state();
        if (result)
            loop.quit();
    });
    // An injected clock may pass idle time; only then are events counted.
    // An application event filter sees the events of this thread only when
    // it is the application's.
    std::optional<EventCount> events;
    if (clock && QCoreApplication::instance() &&
        QCoreApplication::instance()->thread() == QThread::currentThread())
        events.emplace(&tick);
    const qint64 deadline = timeoutMs >= 0 ? start + timeoutMs : -1;

    // Every batch of events may change the condition; test it after each one.
    // The tick starts afresh each pass, so a pass that ends on the tick alone
    // was quiet for a whole tick.
    while (!result) {
        // A clock that knows when nothing is on its way needs no quiet tick:
        // a pass over what is pending that delivers nothing is proof enough.
        if (events && time.settledNow()) {
            events->count = 0;
            loop.processEvents(QEventLoop::AllEvents);
            result = state();
            if (!result && events->count == 0 && time.settledNow() && time.passIdleTime(deadline))
                result = state();
            if (result)
                break;
        }
        ticked = false;
        if (events)
            events->count = 0;
        tick.start();
        loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
        if (!result)
            result = state();
        if (!result && ticked && events && events->count == 0 && time.passIdleTime(deadline))
            result = state();
    }
    return *result;
}

WaitResult waitFor(qint64 ms, const bool *cancelRequested, const WaitClock *clock)
{
    const WaitResult r = waitUntil(nullptr, ms, cancelRequested, clock);
    return r == WaitResult::TimedOut ? WaitResult::Satisfied : r;
}
