#pragma once

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <functional>

namespace testsupport {

// Waits for a state that another thread, the browser or a modal window
// brings about, without sampling it: the event loop runs until one of the
// watched events has happened (a signal, a show event the test forwards, a
// wake from another thread), and the state is looked at only then. The
// deadline only ends a wait that failed; it is no polling interval.
//
// The predicate may run an event loop of its own (a script in the browser):
// an event that arrives meanwhile makes the wait look again at once instead
// of being lost.
class EventWait : public QObject
{
public:
    static constexpr int DefaultDeadlineMs = 60000;

    // Each emission of `signal` may have changed the state.
    template <typename Sender, typename Signal>
    QMetaObject::Connection watch(const Sender *sender, Signal signal)
    {
        return QObject::connect(sender, signal, this, [this] { changed(); });
    }
    // Something may have changed, told on this object's thread.
    void changed()
    {
        ++m_events;
        if (m_loop)
            m_loop->quit();
    }
    // The same from any thread: queued to this object's thread.
    void wake()
    {
        QMetaObject::invokeMethod(
            this, [this] { changed(); }, Qt::QueuedConnection);
    }
    // True once `pred` holds; false when it still does not at the deadline.
    bool until(const std::function<bool()> &pred, int deadlineMs = DefaultDeadlineMs)
    {
        const QDeadlineTimer deadline(deadlineMs);
        for (;;) {
            const quint64 seen = m_events;
            if (pred())
                return true;
            if (m_events != seen)
                continue; // an event came while the predicate ran
            if (deadline.hasExpired())
                return false;
            QEventLoop loop;
            QTimer expiry;
            expiry.setSingleShot(true);
            QObject::connect(&expiry, &QTimer::timeout, &loop, &QEventLoop::quit);
            expiry.start(int(deadline.remainingTime()));
            QEventLoop *outer = m_loop;
            m_loop = &loop;
            loop.exec();
            m_loop = outer;
            if (deadline.hasExpired() && m_events == seen) {
                if (pred())
                    qWarning("EventWait: the state came without an event");
                return false;
            }
        }
    }
    // Events seen so far (a test may tell whether anything happened).
    quint64 events() const { return m_events; }

private:
    QEventLoop *m_loop = nullptr;
    quint64 m_events = 0;
};

} // namespace testsupport
