#pragma once

#include "WaitUntil.h"

#include <algorithm>
#include <functional>

// A wait clock for tests: time moves on by a step each time it is read, so a
// wait of seconds ends after a few passes of its loop, and the test can tell
// on this clock how long something waited. When a wait finds nothing more to
// do (every event run and a tick gone by without one), the clock jumps to the
// wait's deadline instead of letting it sleep out its time. advance() moves it
// on by hand (a pause, a reply that takes time). A test whose peer answers
// from outside the event loop (a simulator behind a pseudo-terminal) sets
// `settled`: the clock jumps only once it holds (every request heard, every
// answer taken in), so a slow peer is never taken for a silent one; a wait
// then needs no quiet tick of real time before it jumps.
class SteppingClock : public WaitClock
{
public:
    explicit SteppingClock(qint64 stepMs = 50)
        : m_step(stepMs)
    {}

    qint64 nowMs() const override { return m_now += m_step; }
    bool passIdleTime(qint64 deadlineMs) const override
    {
        if (deadlineMs < 0 || (settled && !settled()))
            return false;
        m_now = std::max(m_now, deadlineMs);
        return true;
    }
    // With `settled` set, the clock knows when the peer is done, so a wait
    // passes idle time without a quiet tick first.
    bool settledNow() const override { return settled && settled(); }
    // The time without moving it.
    qint64 peek() const { return m_now; }
    void advance(qint64 ms) { m_now += ms; }

    std::function<bool()> settled;

private:
    qint64 m_step;
    mutable qint64 m_now = 0;
};
