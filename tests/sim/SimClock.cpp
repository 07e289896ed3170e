/*
 * Runs actions at simulated times in one of three modes. On the clock's own time, schedule() gives
 * each action to a wall-clock timer; in manual and shared mode it goes into m_pending, sorted by
 * due time, which advance() or runDue() empties from the front. setTimeScale(), setManual() and a
 * follow() back to the clock's own time read nowMs() before they change anything, so simulated
 * time carries on without a jump.
 */
#include "SimClock.h"

#include "SharedTime.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace kelvosim {

namespace {
// schedule() divides by the scale, so it must not reach 0.
constexpr double MinScale = 0.001;
constexpr double MaxScale = 1e6;
} // namespace

SimClock::SimClock(QObject *parent)
    : QObject(parent)
{
    m_wall.start();
    m_dueTimer.setSingleShot(true);
    m_dueTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_dueTimer, &QTimer::timeout, this, &SimClock::runDue);
}

SimClock::~SimClock()
{
    // Withdraws this clock's due time, so the shared time keeps no entry for a clock that is gone.
    if (m_shared)
        m_shared->setNextDue(this, std::nullopt);
}

qint64 SimClock::nowMs() const
{
    if (m_shared)
        return m_shared->nowMs();
    if (m_manual)
        return m_manualNow;
    return m_offsetMs + qint64(std::llround(double(m_wall.elapsed()) * m_scale));
}

void SimClock::setTimeScale(double scale)
{
    const qint64 now = nowMs();
    // std::clamp() would pass NaN through, so NaN and infinity become 1.0 first. Timers already
    // running keep the wall delay computed at the old scale.
    m_scale = std::clamp(std::isfinite(scale) ? scale : 1.0, MinScale, MaxScale);
    m_offsetMs = now;
    m_wall.restart();
}

void SimClock::setManual(bool manual)
{
    if (manual == m_manual || m_shared)
        return;
    const qint64 now = nowMs();
    m_manual = manual;
    m_manualNow = now;
    m_offsetMs = now;
    m_wall.restart();
    if (!manual) {
        // What waited for advance() now waits in real time.
        auto pending = std::move(m_pending);
        m_pending.clear();
        // m_manual is already false here, so schedule() puts each action on a wall-clock timer.
        for (auto &[key, p] : pending)
            if (p.context)
                schedule(std::max<qint64>(0, key.first - now), p.context, std::move(p.action));
    }
}

void SimClock::advance(qint64 ms)
{
    if (!m_manual || m_shared || ms < 0)
        return;
    const qint64 target = m_manualNow + ms;
    // Actions may schedule further actions; those due before the target run
    // in this same call.
    while (!m_pending.empty() && m_pending.begin()->first.first <= target) {
        // Taken out of the map before it runs, because the action may call schedule() and add to
        // the map. From 100, advance(50) runs an action due at 120; if that schedules another 10
        // ms later, it runs at 130, and time ends at 150.
        auto node = m_pending.extract(m_pending.begin());
        m_manualNow = std::max(m_manualNow, node.key().first);
        if (node.mapped().context && node.mapped().action)
            node.mapped().action();
    }
    m_manualNow = target;
}

void SimClock::follow(SharedTime *time)
{
    if (time == m_shared)
        return;
    const qint64 now = nowMs();
    if (m_shared) {
        m_shared->setNextDue(this, std::nullopt);
        m_dueTimer.stop();
    }
    m_shared = time;
    m_manualNow = now;
    m_offsetMs = now;
    m_wall.restart();
    if (m_shared) {
        publishNextDue();
    } else if (!m_manual) {
        auto pending = std::move(m_pending);
        m_pending.clear();
        for (auto &[key, p] : pending)
            if (p.context)
                schedule(std::max<qint64>(0, key.first - now), p.context, std::move(p.action));
    }
}

void SimClock::runDue()
{
    if (!m_shared)
        return;
    m_shared->wakes(SharedTime::Wake::TimedAction);
    // While this is set, schedule() adds to the map without publishing; the single
    // publishNextDue() after the loop covers whatever is left.
    m_running = true;
    // Actions may schedule further actions; those already due run here too.
    // The shared time stays at the first due time meanwhile.
    while (!m_pending.empty() && m_pending.begin()->first.first <= m_shared->nowMs()) {
        auto node = m_pending.extract(m_pending.begin());
        if (node.mapped().context && node.mapped().action)
            node.mapped().action();
    }
    m_running = false;
    publishNextDue();
}

void SimClock::publishNextDue()
{
    if (m_pending.empty()) {
        m_shared->setNextDue(this, std::nullopt);
        m_dueTimer.stop();
        return;
    }
    const qint64 due = m_pending.begin()->first.first;
    m_shared->setNextDue(this, due);
    // Early when the shared time stood still meanwhile: then it looks again.
    m_dueTimer.start(int(m_shared->realMs(due - m_shared->nowMs())));
}

void SimClock::schedule(qint64 ms, QObject *context, std::function<void()> action)
{
    ms = std::max<qint64>(0, ms);
    if (m_shared) {
        // The sequence number keeps keys unique and actions with the same due time in the order
        // they were scheduled.
        m_pending.emplace(std::make_pair(nowMs() + ms, m_sequence++),
                          Pending{QPointer<QObject>(context), std::move(action)});
        if (!m_running)
            publishNextDue();
        return;
    }
    if (m_manual) {
        m_pending.emplace(std::make_pair(m_manualNow + ms, m_sequence++),
                          Pending{QPointer<QObject>(context), std::move(action)});
        return;
    }
    // Rounded up so that no delay is cut short: 5 ms at scale 100 is 0.05 ms and becomes 1 ms.
    const qint64 wallMs = qint64(std::ceil(double(ms) / m_scale));
    // A zero delay still goes through the event loop, as a zero timer would.
    const quint64 id = m_sequence++;
    // The timer of a context that is gone never fires to erase its entry, so such entries are
    // dropped here.
    std::erase_if(m_timed, [](const auto &entry) { return !entry.second.context; });
    m_timed.emplace(id, Timed{std::chrono::steady_clock::now() + std::chrono::milliseconds(wallMs),
                              QPointer<QObject>(context)});
    QTimer::singleShot(std::chrono::milliseconds(wallMs), Qt::PreciseTimer, context,
                       [clock = QPointer<SimClock>(this), id, action = std::move(action)] {
                           // Erased before the action runs, so actionDueBefore() called from
                           // inside the action does not count it. If the context outlives the
                           // clock, the action still runs.
                           if (clock)
                               clock->m_timed.erase(id);
                           action();
                       });
}

bool SimClock::actionDueBefore(std::chrono::steady_clock::time_point realDeadline) const
{
    // An entry whose context is gone never runs: its timer went with it.
    for (const auto &[id, timed] : m_timed)
        if (timed.context && timed.due <= realDeadline)
            return true;
    if (!m_shared)
        return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        realDeadline - std::chrono::steady_clock::now());
    // The wall time left, converted to simulated time: 20 ms at scale 100 reaches 2000 ms past
    // now.
    const qint64 until =
        m_shared->nowMs() +
        qint64(std::ceil(double(std::max<qint64>(0, left.count())) * m_shared->scale()));
    for (const auto &[key, p] : m_pending)
        if (p.context && key.first <= until)
            return true;
    return false;
}

} // namespace kelvosim
