#pragma once

#include "WorkerHost.h"

class CConfigApp;

// The worker's reports, handed to the application, which queues them to the
// main frame on the user-interface thread (or drops them while there is
// none). Nothing here waits for the user interface.
class AppWorkerHost : public WorkerHost
{
public:
    explicit AppWorkerHost(CConfigApp &app)
        : m_app(app)
    {}

    void postNotify(int code, qint64 value) override;
    void postStatusIdle() override;
    void progressUpdate(std::weak_ptr<CStatusSink> sink, bool active, const QString &text,
                        int delayMs) override;
    void messageBox(const QString &text) override;
    void errorBox(const QString &text, const QString &title) override;

private:
    CConfigApp &m_app;
};
