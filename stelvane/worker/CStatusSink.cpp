#include "CStatusSink.h"

#include "WorkerHost.h"

CStatusSink::CStatusSink(WorkerHost *host)
    : m_host(host)
{}

CStatusSink::~CStatusSink()
{
    // Too late for a weak pointer to this sink: the window is told to go by
    // a request that carries none.
    if (m_active.exchange(false) && m_host)
        m_host->progressUpdate({}, false, QString(), 0);
}

void CStatusSink::ShowAfter(int delayMs, const QString &text)
{
    if (text.isEmpty()) {
        Hide();
        return;
    }
    {
        std::lock_guard lock(m_lock);
        m_text = text;
    }
    m_active.store(true);
    request(delayMs);
}

void CStatusSink::Hide()
{
    m_active.store(false);
    request(0);
}

QString CStatusSink::GetText() const
{
    std::lock_guard lock(m_lock);
    return m_text;
}

void CStatusSink::request(int delayMs)
{
    if (!m_host)
        return;
    // A sink not held by a shared pointer sends an empty one: its window
    // can show the text but has nobody to tell about Enter and Esc.
    m_host->progressUpdate(weak_from_this(), m_active.load(), GetText(), delayMs);
}

void CStatusSink::PressOk()
{
    int running = Running;
    if (m_active.load() && m_state.compare_exchange_strong(running, OkPressed))
        OnOkPressed();
}

void CStatusSink::PressCancel()
{
    if (!m_active.load())
        return;
    m_state.store(Cancelled);
    OnCancelPressed();
}
