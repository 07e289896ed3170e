#pragma once

// The configuration model's lock: a re-entrant lock, and a counter of the
// threads that wait for it or hold it (under a small lock of its own), which
// menu-state handlers read to see that the model is busy without waiting.
// The counter's lock is only ever taken briefly, before the model lock.

#include <mutex>

class CModelLock
{
public:
    void lock();
    void unlock();
    // Takes the lock only when it is free at once.
    bool try_lock();
    // Threads that wait for the model or use it.
    int pendingUsers() const;

private:
    mutable std::mutex m_counterLock;
    int m_pendingUsers = 0;
    std::recursive_mutex m_lock;
};

// Holds the model lock for a scope.
using ModelLockGuard = std::lock_guard<CModelLock>;
