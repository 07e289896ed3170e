#pragma once

// The user-command timer as the bus reply handler re-arms it while the
// stress test runs. The user-command scheduler implements it; tests use fakes.
class StressTestTimer
{
public:
    virtual ~StressTestTimer() = default;

    // The user-command timer runs with the stress test ticked.
    virtual bool stressTestRunning() const = 0;
    virtual void restartUserTimer(int intervalMs) = 0;
};
