#pragma once

#include "BusClock.h"
#include "SharedTime.h"

#include <algorithm>

// The bus clock of a program that talks to the simulator: the time the
// simulator shares with it (kelvosim::SharedTime), which runs faster than real
// time but stands still while the simulator has work, so a wait for an
// answer never runs out because the simulator's thread was starved. A wait
// slice takes at least `minRealMs` of real time, so a sleep that looks for
// an answer afterwards leaves the kernel and the port's threads time to carry
// it.
class SharedBusClock : public BusClock
{
public:
    SharedBusClock(kelvosim::SharedTime &time, int minRealMs)
        : m_time(time)
        , m_minRealMs(std::max(1, minRealMs))
    {}
    quint64 nowMs() const override { return quint64(m_time.nowMs()); }
    std::chrono::milliseconds realSpan(quint64 ms) const override
    {
        if (ms == 0)
            return std::chrono::milliseconds(0);
        return std::chrono::milliseconds(std::max<qint64>(m_minRealMs, m_time.realMs(qint64(ms))));
    }
    kelvosim::SharedTime &time() const { return m_time; }

private:
    kelvosim::SharedTime &m_time;
    int m_minRealMs;
};
