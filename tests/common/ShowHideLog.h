#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

// Records the show and hide events of the objects it watches ("show",
// "hide"), however briefly a window was hidden: a test reads what happened
// instead of looking at the visibility on a timer and missing a short hide.
class ShowHideLog : public QObject
{
public:
    // `seen` runs with each event as it arrives, before the window shows or
    // hides.
    explicit ShowHideLog(QObject *watched, std::function<void(const QString &)> seen = {})
        : m_seen(std::move(seen))
    {
        watched->installEventFilter(this);
    }

    QStringList events;
    bool saw(const char *what) const { return events.contains(QLatin1String(what)); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            events << QStringLiteral("show");
        else if (event->type() == QEvent::Hide)
            events << QStringLiteral("hide");
        else
            return false;
        if (m_seen)
            m_seen(events.last());
        return false;
    }

private:
    std::function<void(const QString &)> m_seen;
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

// Runs `step` on every window of type T that shows anywhere in the
// application, from the event loop right after its show event (a modal
// window is answered from inside its own loop), however briefly it shows.
// `shown` counts the windows seen.
template <typename T>
class WhenAnyShown : public QObject
{
public:
    explicit WhenAnyShown(std::function<void(T *)> step)
        : m_step(std::move(step))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~WhenAnyShown() override { QCoreApplication::instance()->removeEventFilter(this); }

    int shown = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto *window = dynamic_cast<T *>(watched);
        if (!window || !window->isWindow())
            return false;
        ++shown;
        QPointer<T> target(window);
        QTimer::singleShot(0, this, [this, target] {
            if (target)
                m_step(target.data());
        });
        return false;
    }

private:
    std::function<void(T *)> m_step;
};

// Runs `action` from the event loop each time the watched object gets an
// event of `type` (a button's QEvent::EnabledChange, say), so a test acts
// when the state changes instead of looking for it on a timer.
class OnEvent : public QObject
{
public:
    OnEvent(QObject *watched, QEvent::Type type, std::function<void()> action)
        : m_type(type)
        , m_action(std::move(action))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type)
            QTimer::singleShot(0, this, [this] { m_action(); });
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_action;
};
