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
// answer taken in), so a slow peer is never taken for a silent one. Where
// `settled` counts both ways exactly (every byte the peer was sent taken in
// and handled, every byte it sent taken in, nothing timed pending on its
// side), `settledBothWays` says so and a wait jumps without first waiting
// out a quiet tick of real time.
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
    bool settledNow() const override { return settledBothWays && settled && settled(); }
    // The time without moving it.
    qint64 peek() const { return m_now; }
    void advance(qint64 ms) { m_now += ms; }

    std::function<bool()> settled;
    bool settledBothWays = false;

private:
    qint64 m_step;
    mutable qint64 m_now = 0;
};
