#pragma once

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

class WorkerHost;

// The progress text of a job and the request for its window. Any thread may
// change the text; every change queues an update to the user interface with
// the text by value (WorkerHost::progressUpdate), which creates, renews or
// removes the progress window there. The window answers Enter and Esc
// through PressOk and PressCancel. Sinks are shared, so a window that
// outlives its sink only finds it gone.
class CStatusSink : public std::enable_shared_from_this<CStatusSink>
{
public:
    enum State { Running = 0, OkPressed = 1, Cancelled = 2 };

    explicit CStatusSink(WorkerHost *host);
    virtual ~CStatusSink();
    CStatusSink(const CStatusSink &) = delete;
    CStatusSink &operator=(const CStatusSink &) = delete;

    // Shows the text at once (an empty text hides the window).
    void Show(const QString &text) { ShowAfter(0, text); }
    // Shows the text once `delayMs` have passed.
    void ShowAfter(int delayMs, const QString &text);
    void Hide();
    QString GetText() const;
    int GetState() const { return m_state.load(); }
    bool isActive() const { return m_active.load(); }

    // From the progress window (user-interface thread).
    void PressOk();
    void PressCancel();

protected:
    virtual void OnOkPressed() {}
    virtual void OnCancelPressed() {}

private:
    void request(int delayMs);

    WorkerHost *m_host;
    mutable std::mutex m_lock;
    QString m_text;
    std::atomic<bool> m_active{false};
    std::atomic<int> m_state{Running};
};
