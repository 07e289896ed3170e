#pragma once

#include "SimClock.h"
#include "Simulator.h"
#include "SteppingClock.h"

// The program's clock, which also carries the simulator's time (set manual):
// the time a wait of the program passes as idle passes for the simulator
// too, so a reader that stays silent for a while after a reset is silent for
// the program's waits of that length, not for that much real time.
class SimSteppingClock : public SteppingClock
{
public:
    explicit SimSteppingClock(qint64 stepMs)
        : SteppingClock(stepMs)
    {}
    bool passIdleTime(qint64 deadlineMs) const override
    {
        const qint64 before = peek();
        if (!SteppingClock::passIdleTime(deadlineMs))
            return false;
        if (sim && peek() > before)
            sim->clock().advance(peek() - before);
        return true;
    }

    kelvosim::Simulator *sim = nullptr;
};
