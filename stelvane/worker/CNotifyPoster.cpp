/*
 * Hands the latest status text to the reader; a newer text replaces an unread one.
 */
#include "CNotifyPoster.h"

#include "WorkerHost.h"

#include <mutex>

void CNotifyPoster::SetText(const QString &text)
{
    {
        std::lock_guard lock(m_lock);
        m_text = text.left(MaxText);
    }
    Post();
}

QString CNotifyPoster::AcquireForRead()
{
    // Cleared before the copy: a write in between sets it again, so its text stays flagged.
    m_posted.store(false);
    std::lock_guard lock(m_lock);
    return m_text;
}

void CNotifyPoster::Post()
{
    m_posted.store(true);
    if (WorkerHost *host = m_host.load())
        host->postStatusIdle();
}
