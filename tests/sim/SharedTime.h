#pragma once

#include <QtGlobal>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

namespace kelvosim {

// Time that the simulator shares with a program under test on other threads
// (its bus waits read it through a clock of their own). It runs `scale` times
// faster than real time, but only while the simulator has nothing to do, so a
// simulator thread that a loaded machine starves costs the program's waits no
// time at all. It stands still
// - while bytes wait unread on a watched line, and while the simulator reads
//   and handles them (`Work`);
// - while bytes that either end wrote are on their way to the other (the
//   kernel's line buffers, the program's reader thread): a loaded machine
//   that is slow to carry a command or an answer does not run out the
//   program's wait for it (but only for a while after the last move, so
//   bytes nobody will read do not hold it for good);
// - at the due time of the simulator's next timed action (`setNextDue`) until
//   that action has run, so a late timer delays the action in real time only.
// Time passes only between two looks that both find the simulator idle: when
// a look (any `nowMs`) or a `Work` finds it busy, the span since the previous
// look counts nothing, since the bytes may have waited unseen all along.
//
// A program's wait may pass idle time (`passIdle`): when every byte either
// end wrote has been read at the other (or discarded), nothing waits unread
// on either side of a line, and for a quiet span of real time neither the
// simulator (work, writes, timed actions) nor the program's port (writes,
// reads, discards) did anything, nothing is on its way, so the time jumps to
// the wait's end (not beyond the simulator's next timed action). A silent
// probe then costs about one quiet span, not its time.
//
// Every member is thread-safe.
class SharedTime
{
public:
    // Where the simulator's thread wakes for work: `stall` (a test's hook
    // that holds the thread, as a starved thread is held) is called there.
    enum class Wake { Input, TimedAction };

    explicit SharedTime(double scale);
    SharedTime(const SharedTime &) = delete;
    SharedTime &operator=(const SharedTime &) = delete;

    // Milliseconds since the time was made.
    qint64 nowMs();
    double scale() const { return m_scale; }
    // The real milliseconds that `ms` of this time take while the simulator
    // idles (rounded up).
    qint64 realMs(qint64 ms) const;

    // The simulator is reading or handling received bytes while one lives
    // (nullptr: no shared time, nothing happens).
    class Work
    {
    public:
        explicit Work(SharedTime *time);
        ~Work();
        Work(const Work &) = delete;
        Work &operator=(const Work &) = delete;

    private:
        SharedTime *m_time;
    };

    // `owner`'s next timed action is due at `dueMs` (none: it has none).
    void setNextDue(const void *owner, std::optional<qint64> dueMs);
    // `waiting` tells whether bytes wait unread on `owner`'s line; it is
    // called under the time's lock from any thread until `unwatch`.
    void watch(const void *owner, std::function<bool()> waiting);
    // `carrying` tells whether bytes the simulator wrote wait unread on the
    // program's side of `owner`'s line (an idle pass waits for them);
    // called like `waiting`, until `unwatch`.
    void watchCarry(const void *owner, std::function<bool()> carrying);
    void unwatch(const void *owner);

    // What moved on the lines, in bytes: the simulator's reads and writes,
    // and the program's (its port tells them through its clock), and what
    // the program's driver discarded (a negative write: queued bytes that
    // never went). Bytes written at one end and not yet read at the other are
    // on their way: the time stands still, and no idle time passes.
    void simulatorRead(qint64 count);
    void simulatorWrote(qint64 count);
    void programWrote(qint64 count);
    void programRead(qint64 count);
    void programFlushed(bool input, bool output);
    // A program's wait that has slept asks to pass idle time up to
    // `targetMs`: the time jumps there (not beyond the next due action) when
    // nothing has moved on a line or in the simulator for `quiet`, as the
    // class comment says; true when it jumped.
    bool passIdle(qint64 targetMs, std::chrono::steady_clock::duration quiet);

    // Test equipment: `hook` runs on the simulator's thread each time it
    // wakes for work, before it looks at that work (empty: none).
    void setStall(std::function<void(Wake)> hook);
    void wakes(Wake where);

private:
    using Clock = std::chrono::steady_clock;

    // Brings the count up to now; under m_mutex.
    void look(Clock::time_point now);
    bool linesWaiting() const;
    bool bytesCarried() const;
    // Bytes one end wrote and the other has not read yet (in the kernel, in
    // a starved reader thread), while something moved lately; under m_mutex.
    bool inTransit(Clock::time_point now) const;
    // Something happened on the simulator's side; under m_mutex.
    void active(Clock::time_point now) { m_lastActivity = now; }

    const double m_scale;
    std::mutex m_mutex;
    qint64 m_countedUs = 0; // time counted up to m_lastLook, in microseconds
    Clock::time_point m_lastLook;
    bool m_idleAtLastLook = true;
    int m_work = 0;
    std::map<const void *, qint64> m_due;
    std::map<const void *, std::function<bool()>> m_lines;
    std::map<const void *, std::function<bool()>> m_carry;
    // Written by one end, not yet read at the other; signed, since the two
    // ends may count the same bytes in either order.
    qint64 m_toSimulator = 0; // written by the program
    qint64 m_toProgram = 0;   // written by the simulator
    Clock::time_point m_lastActivity;
    Clock::time_point m_lastProgramWrite;
    std::mutex m_stallMutex;
    std::function<void(Wake)> m_stall;
};

} // namespace kelvosim
