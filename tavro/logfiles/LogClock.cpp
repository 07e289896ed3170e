/*
 * Reads the system's clocks through clock_gettime and Qt and offers them as one shared object
 * without state.
 */
#include "LogClock.h"

#include <ctime>

namespace {

class SystemLogClock : public LogClock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 monotonicNs() const override
    {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    }
    qint64 wallMs() const override
    {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    }
};

} // namespace

const LogClock &LogClock::system()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const SystemLogClock clock;
    return clock;
}
