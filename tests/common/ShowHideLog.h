#pragma once

#include <QEvent>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

// Records the show and hide events of the objects it watches ("show",
// "hide"), however briefly a window was hidden: a test reads what happened
// instead of looking at the visibility on a timer and missing a short hide.
class ShowHideLog : public QObject
{
public:
    explicit ShowHideLog(QObject *watched) { watched->installEventFilter(this); }

    QStringList events;
    bool saw(const char *what) const { return events.contains(QLatin1String(what)); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            events << QStringLiteral("show");
        else if (event->type() == QEvent::Hide)
            events << QStringLiteral("hide");
        return false;
    }
};

// Runs `action` once, from the event loop, right after the watched window
// first shows (a modal dialog that runs its own loop, say).
class WhenShown : public QObject
{
public:
    WhenShown(QObject *watched, std::function<void()> action)
        : m_action(std::move(action))
    {
        watched->installEventFilter(this);
    }
    bool ran = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show && !m_queued) {
            m_queued = true;
            QTimer::singleShot(0, this, [this] {
                ran = true;
                m_action();
            });
        }
        return false;
    }

private:
    std::function<void()> m_action;
    bool m_queued = false;
};
