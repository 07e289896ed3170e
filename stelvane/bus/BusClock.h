#pragma once

#include <QtGlobal>

#include <chrono>

// Whole milliseconds on a monotonic clock. The bus waits compute their
// deadlines on it and wait `realSpan` of them; tests inject a clock that runs
// faster than real time, so silent waits (probes, identify tries) cost less.
class BusClock
{
public:
    virtual ~BusClock() = default;
    virtual quint64 nowMs() const = 0;
    // The real time that `ms` on this clock take (at least 1 ms for a span
    // that is not 0, so a slice never turns into a spin).
    virtual std::chrono::milliseconds realSpan(quint64 ms) const
    {
        return std::chrono::milliseconds(ms);
    }
    // What the port does on its line, told from the port's threads: it
    // wrote or read `count` bytes, or discarded what the driver held for it.
    // A clock that lets quiet waits pass at once weighs this against what
    // the other end did; the system clock ignores it.
    virtual void bytesWritten(int count) const { Q_UNUSED(count); }
    virtual void bytesRead(int count) const { Q_UNUSED(count); }
    virtual void lineFlushed(bool input, bool output) const
    {
        Q_UNUSED(input);
        Q_UNUSED(output);
    }

    // CLOCK_MONOTONIC.
    static BusClock &system();
};

// The monotonic clock running `scale` times faster than real time. A wait
// takes at least `minRealMs` of real time (time enough for an answer on a
// busy machine); the clock runs on meanwhile, so deadlines still hold.
class ScaledBusClock : public BusClock
{
public:
    explicit ScaledBusClock(double scale, int minRealMs = 0);
    quint64 nowMs() const override;
    std::chrono::milliseconds realSpan(quint64 ms) const override;
    double scale() const { return m_scale; }

private:
    double m_scale;
    int m_minRealMs;
    std::chrono::steady_clock::time_point m_start;
};
