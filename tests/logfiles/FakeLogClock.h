#pragma once

#include "LogClock.h"

#include <QDateTime>

// A log clock the test sets: a fixed wall time and a monotonic counter that
// moves only when the test moves it.
class FakeLogClock : public LogClock
{
public:
    QDateTime wall{QDate(2026, 12, 14), QTime(14, 5, 9, 250)};
    qint64 ns = 5'000'000'000;

    QDateTime now() const override { return wall; }
    qint64 monotonicNs() const override { return ns; }
    // Moves both clocks on.
    void advanceMs(double ms)
    {
        ns += qint64(ms * 1'000'000);
        wall = wall.addMSecs(qint64(ms));
    }
};
