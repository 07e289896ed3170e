#pragma once

#include "CommPortHost.h"
#include "QueuedMessageBoxes.h"

#include <memory>
#include <mutex>

class CCommPort;
class CStatusSink;
class WorkerHost;

// What the worker's port shows: the delayed "connecting to" text of a TCP
// connect in the progress window, whose Esc/Cancel aborts the connect, and
// the port's error boxes, queued to the user-interface thread.
class AppPortHost : public CommPortHost
{
public:
    AppPortHost(WorkerHost &host, QObject *uiContext, QueuedMessageBoxes::BoxPresenter box);
    ~AppPortHost() override;

    // The port whose connect the window cancels (set once it exists).
    void setPort(CCommPort *port) { m_port = port; }

    void showStatusAfter(const QString &text, int delayMs) override;
    void clearStatus() override;
    void messageBox(const QString &text, const QString &title) override;

private:
    WorkerHost &m_host;
    QueuedMessageBoxes m_boxes;
    CCommPort *m_port = nullptr;
    std::mutex m_lock;
    std::shared_ptr<CStatusSink> m_sink;
};
