#pragma once

#include "OrderedMutex.h"

#include <QString>

#include <atomic>

class WorkerHost;

// The status line text of the worker: written by the worker's status
// operations, read by the main frame when it builds its idle message. A text
// is kept to 256 characters. Each write posts WM_STATUS_IDLE once through the
// registered host; the reader takes a copy by value, so the writer never waits
// for the user interface.
class CNotifyPoster
{
public:
    static constexpr int MaxText = 256;

    virtual ~CNotifyPoster() = default;

    void setHost(WorkerHost *host) { m_host.store(host); }
    void SetText(const QString &text);
    // The latest text, empty when there is none; clears the posted flag.
    QString AcquireForRead();
    bool posted() const { return m_posted.load(); }
    virtual void Post();

private:
    OrderedMutex m_lock{OrderedMutex::StatusText, "status text"};
    QString m_text;
    std::atomic<bool> m_posted{false};
    std::atomic<WorkerHost *> m_host{nullptr};
};
