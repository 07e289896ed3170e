#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <functional>
#include <mutex>

// The worker's time: its deadlines, its timed waits and its sleeps. The
// system clock waits on the condition variable for real; tests inject a
// clock whose time they step, so a 750 ms follow-up needs no 750 ms of test.
class WorkerClock
{
public:
    virtual ~WorkerClock() = default;
    virtual quint64 nowMs() const = 0;
    // Waits until `ready` holds or `ms` have passed on this clock; the
    // answer of `ready`. The lock is held when `ready` is asked.
    virtual bool waitFor(std::condition_variable &cv, std::unique_lock<std::mutex> &lock,
                         quint64 ms, const std::function<bool()> &ready) = 0;
    // Waits without limit until `ready` holds.
    void wait(std::condition_variable &cv, std::unique_lock<std::mutex> &lock,
              const std::function<bool()> &ready)
    {
        cv.wait(lock, ready);
    }

    static WorkerClock &system();
};
