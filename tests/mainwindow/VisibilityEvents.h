#pragma once

// Records a window's Hide and Show events as they happen, each with a value
// read at that moment (how far a run had come), so a test can tell a window
// that never hid from one that hid for a moment.

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <vector>

class VisibilityEvents : public QObject
{
public:
    struct Event
    {
        QEvent::Type type;
        size_t received;
    };

    void watch(QWidget *window, std::function<size_t()> progress)
    {
        stop();
        m_window = window;
        m_progress = std::move(progress);
        events.clear();
        window->installEventFilter(this);
    }

    void stop()
    {
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = nullptr;
    }

    ~VisibilityEvents() override { stop(); }

    std::vector<Event> events;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && (event->type() == QEvent::Hide || event->type() == QEvent::Show))
            events.push_back({event->type(), m_progress ? m_progress() : 0});
        return false;
    }

private:
    QPointer<QWidget> m_window;
    std::function<size_t()> m_progress;
};
