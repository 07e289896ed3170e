#pragma once

#include <QtGlobal>

// Whole milliseconds on a monotonic clock. The bus waits compute their
// deadlines on it; tests inject their own and step it.
class BusClock
{
public:
    virtual ~BusClock() = default;
    virtual quint64 nowMs() const = 0;

    // CLOCK_MONOTONIC.
    static BusClock &system();
};
