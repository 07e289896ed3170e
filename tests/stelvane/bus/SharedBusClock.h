#pragma once

#include "BusClock.h"
#include "SharedTime.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <thread>

// The bus clock of a program that talks to the simulator: the time the
// simulator shares with it (kelvosim::SharedTime), which runs faster than real
// time but stands still while the simulator has work, so a wait for an
// answer never runs out because the simulator's thread was starved.
//
// A wait slice sleeps at most half `quietMs` of real time; when the wait looks at
// the time again after such a slice, the time passes the rest of the slice at
// once if it was quiet (SharedTime::passIdle: nothing happened on the
// simulator's side for `quietMs`, nothing waits unread on either side of the
// line), so a silent probe costs one quiet span. Otherwise the time runs on
// at the scaled rate and the wait sleeps another slice; an answer on its way
// keeps every slice from being quiet until the program has read it.
class SharedBusClock : public BusClock
{
public:
    SharedBusClock(kelvosim::SharedTime &time, int quietMs)
        : m_time(time)
        , m_quietMs(std::max(1, quietMs))
    {}
    quint64 nowMs() const override
    {
        Slice slice;
        {
            std::lock_guard lock(m_mutex);
            const auto it = m_slices.find(std::this_thread::get_id());
            if (it != m_slices.end()) {
                slice = it->second;
                m_slices.erase(it);
            }
        }
        if (slice.targetMs > 0)
            m_time.passIdle(slice.targetMs, std::chrono::milliseconds(m_quietMs));
        return quint64(m_time.nowMs());
    }
    std::chrono::milliseconds realSpan(quint64 ms) const override
    {
        if (ms == 0)
            return std::chrono::milliseconds(0);
        const qint64 scaled = std::max<qint64>(1, m_time.realMs(qint64(ms)));
        {
            // The caller sleeps now: its next look at the time may pass the
            // rest of the slice.
            std::lock_guard lock(m_mutex);
            m_slices[std::this_thread::get_id()] = {m_time.nowMs() + qint64(ms)};
        }
        // Half the quiet span: a wait whose line went quiet just after it
        // began passes after one to two quiet spans, not two whole slices.
        return std::chrono::milliseconds(std::min<qint64>(scaled, std::max(1, m_quietMs / 2)));
    }
    void bytesWritten(int count) const override { m_time.programWrote(count); }
    void bytesRead(int count) const override { m_time.programRead(count); }
    void lineFlushed(bool input, bool output) const override
    {
        m_time.programFlushed(input, output);
    }
    kelvosim::SharedTime &time() const { return m_time; }

private:
    struct Slice
    {
        qint64 targetMs = 0;
    };

    kelvosim::SharedTime &m_time;
    int m_quietMs;
    mutable std::mutex m_mutex;
    mutable std::map<std::thread::id, Slice> m_slices;
};
