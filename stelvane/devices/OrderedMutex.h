#pragma once

#include <mutex>

// The program's locks, ranked. A thread may take a lock only while it holds
// locks of lower rank (or the same re-entrant lock again), so no two threads
// can ever wait for each other in a circle. Debug builds check the rule at
// every lock and stop the program on a breach; release builds only lock.
class OrderedMutex
{
public:
    // Ranks, outermost first.
    enum Rank : int {
        ModelUsers = 10, // the configuration model's user counter (brief)
        Model = 20,      // the configuration model (re-entrant)
        Worker = 30,     // the worker's job number, cancel request and queue
        DeviceList = 40, // the device tree, selection and connection
        StatusText = 50, // the status line text
    };

    OrderedMutex(Rank rank, const char *name);
    OrderedMutex(const OrderedMutex &) = delete;
    OrderedMutex &operator=(const OrderedMutex &) = delete;

    void lock();
    bool try_lock();
    void unlock();

    Rank rank() const { return m_rank; }
    const char *name() const { return m_name; }
    // True when the calling thread holds this lock (debug builds; release
    // builds answer true).
    bool heldByThisThread() const;

    // What a breach does (debug builds): by default a fatal message. Tests
    // replace it to see the breach without ending the process.
    using BreachHandler = void (*)(const OrderedMutex &taken, const OrderedMutex &held);
    static BreachHandler setBreachHandler(BreachHandler handler);

private:
    void noteTaken();
    void noteReleased();

    std::recursive_mutex m_mutex;
    Rank m_rank;
    const char *m_name;
};
