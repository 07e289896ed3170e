#pragma once

#include <QDateTime>
#include <QtGlobal>

// Time as the log files read it: the wall clock for the date-time stamps and
// a monotonic counter for the stopwatch of the elapsed-milliseconds stamps.
// Tests inject one they set.
class LogClock
{
public:
    virtual ~LogClock() = default;
    // The local date and time.
    virtual QDateTime now() const = 0;
    // A monotonic counter in nanoseconds.
    virtual qint64 monotonicNs() const = 0;
    // The wall clock in milliseconds since the epoch: the instant now()
    // reads, without its conversion to local time (stamps are reused while
    // it stays within one second).
    virtual qint64 wallMs() const { return now().toMSecsSinceEpoch(); }

    // The system's clocks.
    static const LogClock &system();
};
