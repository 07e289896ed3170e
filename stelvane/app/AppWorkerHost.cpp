/*
 * Forwards each report to the matching call of the application and returns nothing to the worker.
 */
#include "AppWorkerHost.h"

#include "CConfigApp.h"

void AppWorkerHost::postNotify(int code, qint64 value)
{
    m_app.PostNotify(code, value);
}

void AppWorkerHost::postStatusIdle()
{
    m_app.PostStatusIdle();
}

void AppWorkerHost::progressUpdate(std::weak_ptr<CStatusSink> sink, bool active,
                                   const QString &text, int delayMs)
{
    // The pointer stays weak on this way, so passing an update doesn't itself keep the sink alive.
    m_app.PostProgress(std::move(sink), active, text, delayMs);
}

void AppWorkerHost::messageBox(const QString &text)
{
    m_app.PostMessageBox(text);
}

void AppWorkerHost::errorBox(const QString &text, const QString &title)
{
    m_app.PostErrorBox(text, title);
}
