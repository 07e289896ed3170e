/*
 * Gives monotonic milliseconds, real or scaled from the clock's construction, and converts scaled
 * spans back to real waits.
 */
#include "BusClock.h"

#include <algorithm>
#include <cmath>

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

// A scale that is zero, negative or not finite falls back to 1, since realSpan divides by it.
ScaledBusClock::ScaledBusClock(double scale, int minRealMs)
    : m_scale(std::isfinite(scale) && scale > 0 ? scale : 1.0)
    , m_minRealMs(std::max(1, minRealMs))
    , m_start(std::chrono::steady_clock::now())
{}

quint64 ScaledBusClock::nowMs() const
{
    using namespace std::chrono;
    const auto real = duration_cast<microseconds>(steady_clock::now() - m_start).count();
    return quint64(double(real) * m_scale / 1000.0);
}

std::chrono::milliseconds ScaledBusClock::realSpan(quint64 ms) const
{
    if (ms == 0)
        return std::chrono::milliseconds(0);
    // Rounds up so a wait does not fall short: 100 ms at scale 8 are 12.5 real ones, waited as 13
    // unless the minimum is larger.
    return std::chrono::milliseconds(
        std::max<qint64>(m_minRealMs, qint64(std::ceil(double(ms) / m_scale))));
}
