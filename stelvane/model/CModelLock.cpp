/*
 * Counts a caller before it blocks and uncounts it after release, so pendingUsers includes
 * waiters; nested locks by one thread count again.
 */
#include "CModelLock.h"

void CModelLock::lock()
{
    {
        std::lock_guard<std::mutex> counter(m_counterLock);
        ++m_pendingUsers;
    }
    m_lock.lock();
}

void CModelLock::unlock()
{
    m_lock.unlock();
    std::lock_guard<std::mutex> counter(m_counterLock);
    --m_pendingUsers;
}

bool CModelLock::try_lock()
{
    {
        std::lock_guard<std::mutex> counter(m_counterLock);
        ++m_pendingUsers;
    }
    if (m_lock.try_lock())
        return true;
    // A failed attempt takes back its count, since no unlock will follow.
    std::lock_guard<std::mutex> counter(m_counterLock);
    --m_pendingUsers;
    return false;
}

int CModelLock::pendingUsers() const
{
    std::lock_guard<std::mutex> counter(m_counterLock);
    return m_pendingUsers;
}
