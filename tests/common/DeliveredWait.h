#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <functional>

namespace testsupport {

// Waits on the application's thread for a state that the program under test
// or the simulator beside it brings about through the event loop (a socket's
// or pseudo-terminal's data, a posted or queued event, a timer of the
// program, a show or hide, a frame the simulator recorded), without sampling
// it: the event loop sleeps until the application delivers an event, and the
// state is looked at only after a pass of the loop that delivered one. There
// is no tick of its own; the deadline only ends a wait that failed. A state
// that holds at the deadline although nothing was delivered since the last
// look came about outside the event system: the wait reports it as such and
// fails, since a later run could look before it came.
//
// Program time is not this wait's business: the program's own waits run on
// the clock the test injected and pass its idle time themselves.
class DeliveredWait : public QObject
{
public:
    static constexpr int DefaultDeadlineMs = 10000;

    // True once `condition` holds; false when it does not at the deadline.
    static bool until(const std::function<bool()> &condition, int deadlineMs = DefaultDeadlineMs)
    {
        if (condition())
            return true;
        DeliveredWait wait;
        return wait.run(condition, deadlineMs);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *) override
    {
        if (watched != &m_deadline)
            ++m_delivered;
        return false;
    }

private:
    DeliveredWait()
    {
        // An application's event filter sees what is delivered on its thread.
        Q_ASSERT(QCoreApplication::instance() &&
                 QCoreApplication::instance()->thread() == QThread::currentThread());
        m_deadline.setSingleShot(true);
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~DeliveredWait() override
    {
        if (QCoreApplication *app = QCoreApplication::instance())
            app->removeEventFilter(this);
    }

    bool run(const std::function<bool()> &condition, int deadlineMs)
    {
        bool expired = false;
        QObject::connect(&m_deadline, &QTimer::timeout, this, [&] { expired = true; });
        m_deadline.start(deadlineMs);
        QElapsedTimer since;
        since.start();
        QEventLoop loop;
        quint64 looks = 1;
        for (;;) {
            m_delivered = 0;
            loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
            if (m_delivered > 0) {
                ++looks;
                if (condition())
                    return true;
            } else if (expired && condition()) {
                qWarning("DeliveredWait: the state came without an event (%llu looks, %lld ms)",
                         looks, since.elapsed());
                return false;
            }
            if (expired)
                return false;
        }
    }

    QTimer m_deadline;
    quint64 m_delivered = 0;
};

} // namespace testsupport
