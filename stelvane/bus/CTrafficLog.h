#pragma once

#include "BusClock.h"

#include <QString>

#include <cstdio>
#include <mutex>

// The port's traffic log (option -L): every chunk sent or received, as hex
// bytes under a timed header per direction, and a "----" line for every
// open, baud change and the log's start and stop. Lines end in CR LF. Times
// are whole milliseconds since the log was opened. All writes go under one
// lock: both port threads and the worker write.
class CTrafficLog
{
public:
    enum Direction { None = 0, Receive = 1, Send = 2 };
    // Chunks of one direction within this many ms continue a line that ended
    // with the stop byte.
    static constexpr quint64 JoinMs = 40;

    explicit CTrafficLog(BusClock *clock = nullptr);
    ~CTrafficLog();

    bool StartLog(const QString &path);
    void StopLog();
    bool isOpen() const;
    // ms since the log was opened (0 without a log).
    quint32 logTime() const;

    // A "\n%8u ms ---- <text>" line; resets the direction.
    void dashLine(const QString &text);
    // "\n%8u ms <text>" at the given log time; keeps the direction.
    void plainLine(quint32 atMs, const QString &text);
    void data(Direction direction, const quint8 *bytes, int count);

    // The local time as "Www Mmm dd hh:mm:ss yyyy".
    static QString dateText();

private:
    void write(const char *text);
    void header(Direction direction, quint64 now);

    BusClock *m_clock;
    mutable std::mutex m_lock;
    std::FILE *m_file = nullptr;
    quint64 m_start = 0;
    quint64 m_lastCheck = 0;
    Direction m_last = None;
};
