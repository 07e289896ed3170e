#include "BusClock.h"

#include <chrono>

namespace {

class SteadyBusClock : public BusClock
{
public:
    quint64 nowMs() const override
    {
        using namespace std::chrono;
        return quint64(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
};

} // namespace

BusClock &BusClock::system()
{
    static SteadyBusClock clock;
    return clock;
}
