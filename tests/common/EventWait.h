#pragma once

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <deque>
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
    // `what` names it in the report of a wait that failed.
    template <typename Sender, typename Signal>
    QMetaObject::Connection watch(const Sender *sender, Signal signal, const char *what = "signal")
    {
        return QObject::connect(sender, signal, this, [this, what] { changed(what); });
    }
    // Something may have changed, told on this object's thread.
    void changed(const char *what = "changed")
    {
        ++m_events;
        note(what);
        if (m_loop)
            m_loop->quit();
    }
    // The same from any thread: queued to this object's thread.
    void wake(const char *what = "wake")
    {
        QMetaObject::invokeMethod(
            this, [this, what] { changed(what); }, Qt::QueuedConnection);
    }
    // True once `pred` holds; false when it still does not at the deadline.
    bool until(const std::function<bool()> &pred, int deadlineMs = DefaultDeadlineMs)
    {
        const QDeadlineTimer deadline(deadlineMs);
        m_trace.clear();
        m_since.start();
        for (;;) {
            const quint64 seen = m_events;
            if (pred())
                return true;
            note("looked: not yet");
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
                if (pred()) {
                    QString trace;
                    for (const auto &[ms, what] : m_trace)
                        trace += QStringLiteral(" %1 ms %2;").arg(ms).arg(QLatin1String(what));
                    qWarning("EventWait: the state came without an event; last seen:%s",
                             qPrintable(trace));
                }
                return false;
            }
        }
    }
    // Events seen so far (a test may tell whether anything happened).
    quint64 events() const { return m_events; }

    // The last things the wait saw, for the report of a failed wait.
    void note(const char *what)
    {
        m_trace.emplace_back(m_since.isValid() ? m_since.elapsed() : -1, what);
        if (m_trace.size() > TraceLength)
            m_trace.pop_front();
    }

private:
    static constexpr std::size_t TraceLength = 24;

    QEventLoop *m_loop = nullptr;
    quint64 m_events = 0;
    QElapsedTimer m_since;
    std::deque<std::pair<qint64, const char *>> m_trace;
};

} // namespace testsupport
