#pragma once

#include <QtGlobal>

// Stopwatch for short intervals in milliseconds on the monotonic
// high-resolution clock. Start, do the work, Halt, then read RunTime (as often
// as needed: it takes no reading of its own). Calibrieren measures the cost of
// two back-to-back readings and subtracts it from every later result.
class xTimer
{
public:
    xTimer();

    // Measures an empty start/stop pair and keeps it as the offset; leaves the
    // two readings in the start and stop counts, so RunTime is 0 afterwards.
    void Calibrieren();
    // Takes the clock into the stop count.
    void Halt();
    // Takes the clock into the start count.
    void Start();
    // Milliseconds from the start count to the stop count, less the offset.
    // Without a Halt after the latest Start this is measured against the older
    // stop count and can be negative; callers always Halt first.
    double RunTime() const;

private:
    static qint64 counter();
    double elapsedMs() const;

    qint64 m_frequency; // counts per second
    qint64 m_startCount = 0;
    qint64 m_stopCount = 0;
    double m_calibrationMs = 0.0;
};
