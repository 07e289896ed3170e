#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

#include <functional>
#include <optional>

// The one way this program waits: a nested event loop runs until the condition
// holds, the deadline passes or the operator cancels. Handlers keep running
// while we wait (replies are parsed by nested handlers during the wait), so
// waits may nest.

// Time source of a wait; tests inject one they can step.
class WaitClock
{
public:
    virtual ~WaitClock() = default;
    virtual qint64 nowMs() const = 0;
    // Called when a wait has run every event there was and a further tick
    // brought none: nothing is left to happen before `deadlineMs` (the time
    // on this clock at which the wait ends; negative: never) but time
    // passing. The steady clock returns false and the wait sleeps on. A clock
    // under a test's control may move itself on, to the deadline say, and
    // return true: the wait then goes on at once.
    virtual bool passIdleTime(qint64 deadlineMs) const
    {
        Q_UNUSED(deadlineMs);
        return false;
    }
    // Whether this clock knows for itself that nothing is on its way from
    // outside the event loop (a peer behind a pseudo-terminal or on another
    // thread has heard every request, every answer has been taken in). When
    // it says so, a wait that ran every pending event and found none asks
    // passIdleTime at once instead of waiting out a quiet tick of real time.
    virtual bool settledNow() const { return false; }
};

// A monotonic clock (it never steps back or jumps with the time of day), from
// its making on: what a wait runs on when it is given no clock, and what code
// that measures its own waits uses then.
class SteadyWaitClock : public WaitClock
{
public:
    SteadyWaitClock() { m_timer.start(); }
    qint64 nowMs() const override { return m_timer.elapsed(); }

private:
    QElapsedTimer m_timer;
};

enum class WaitResult { Satisfied, TimedOut, Cancelled };

// Runs events until `condition` returns true (Satisfied), `timeoutMs` has
// passed (TimedOut; a negative timeout never expires) or `*cancelRequested`
// is true (Cancelled). The condition is tested first, before any event runs.
// Without events the loop sleeps; a coarse tick re-tests the condition for
// changes that arrive without an event of their own. On a clock that passes
// idle time (a test's), the wait does not sleep out its time: once a tick
// brought nothing, the clock moves on.
WaitResult waitUntil(const std::function<bool()> &condition, qint64 timeoutMs,
                     const bool *cancelRequested = nullptr, const WaitClock *clock = nullptr);

// Lets events run for `ms` milliseconds (a dwell), ending early on cancel.
WaitResult waitFor(qint64 ms, const bool *cancelRequested = nullptr,
                   const WaitClock *clock = nullptr);
