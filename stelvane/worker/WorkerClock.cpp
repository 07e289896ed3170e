/*
 * Keeps the worker's real time: one shared clock that reads steady milliseconds and sleeps on the
 * caller's condition variable.
 */
#include "WorkerClock.h"

#include <chrono>

namespace {

class SystemWorkerClock : public WorkerClock
{
public:
    quint64 nowMs() const override
    {
        using namespace std::chrono;
        // Steady time ignores wall clock changes, so deadlines hold.
        return quint64(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    bool waitFor(std::condition_variable &cv, std::unique_lock<std::mutex> &lock, quint64 ms,
                 const std::function<bool()> &ready) override
    {
        return cv.wait_for(lock, std::chrono::milliseconds(ms), ready);
    }
};

} // namespace

WorkerClock &WorkerClock::system()
{
    // Built once on first call, even when threads race.
    static SystemWorkerClock clock;
    return clock;
}
