#pragma once

#include "WaitUntil.h"

// A wait clock for tests: time moves on by a step each time it is read, so a
// wait of seconds ends after a few passes of its loop, and the test can tell
// on this clock how long something waited.
class SteppingClock : public WaitClock
{
public:
    explicit SteppingClock(qint64 stepMs = 50)
        : m_step(stepMs)
    {}

    qint64 nowMs() const override { return m_now += m_step; }
    // The time without moving it.
    qint64 peek() const { return m_now; }

private:
    qint64 m_step;
    mutable qint64 m_now = 0;
};
