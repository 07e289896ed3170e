#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// The timer seam of the resize debounce: QTimer in the program, a stepped
// fake in tests.
class DebounceTimer
{
public:
    virtual ~DebounceTimer() = default;
    virtual void start(int intervalMs) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    // Called when the interval ran out.
    std::function<void()> onTimeout;
};

class QtDebounceTimer : public DebounceTimer
{
public:
    QtDebounceTimer();
    void start(int intervalMs) override { m_timer.start(intervalMs); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

// One layout per burst of resizes: each resize restarts the timer, so the
// layout runs one interval after the last one; an interval of 0 lays out on
// every resize.
class ResizeDebounce
{
public:
    // The design's interval before the settings are read.
    static constexpr int DefaultIntervalMs = 50;

    ResizeDebounce(DebounceTimer &timer, std::function<void()> layout);

    // [Options] "ResizeTimerInterval"; a value the timer refuses (negative
    // or beyond its range) counts as 0.
    void setInterval(int intervalMs);
    int interval() const { return m_interval; }
    void resized();
    bool pending() const { return m_timer.isActive(); }

private:
    void tick();

    DebounceTimer &m_timer;
    std::function<void()> m_layout;
    int m_interval = DefaultIntervalMs;
};
