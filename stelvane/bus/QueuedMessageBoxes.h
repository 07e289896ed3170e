#pragma once

#include "CommPortHost.h"

#include <QObject>
#include <QPointer>

#include <functional>

// A port host whose boxes and status texts reach the UI thread: each call is
// queued to `context` (an object living on the UI thread) and runs there,
// whichever thread made it. The window side hands in the presenters.
class QueuedMessageBoxes : public CommPortHost
{
public:
    using BoxPresenter = std::function<void(const QString &text, const QString &title)>;
    using StatusPresenter = std::function<void(const QString &text, int delayMs)>;

    QueuedMessageBoxes(QObject *context, BoxPresenter box, StatusPresenter status = {});

    void showStatusAfter(const QString &text, int delayMs) override;
    void clearStatus() override;
    void messageBox(const QString &text, const QString &title) override;

private:
    QPointer<QObject> m_context;
    BoxPresenter m_box;
    StatusPresenter m_status;
};
