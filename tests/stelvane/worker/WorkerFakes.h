#pragma once

#include "CStatusSink.h"
#include "CommPortControl.h"
#include "ThreadEventWait.h"
#include "WorkerClock.h"
#include "WorkerHost.h"

#include <QStringList>

#include <ostream>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// A clock whose time only the test moves. A timed wait blocks on its own
// condition variable until the state it waits for comes or the test has
// stepped the time past its deadline: a step wakes every wait under way and
// returns once each of them has looked at the new time (and waits on or has
// ended), so a test needs no real time to know what a step did.
class ManualWorkerClock : public WorkerClock
{
public:
    // `events` (optional) is told when a timed wait begins or ends.
    explicit ManualWorkerClock(testsupport::ThreadEventWait *events = nullptr)
        : m_events(events)
    {}
    quint64 nowMs() const override
    {
        std::lock_guard clockLock(m_lock);
        return m_now;
    }
    bool waitFor(std::condition_variable &cv, std::unique_lock<std::mutex> &lock, quint64 ms,
                 const std::function<bool()> &ready) override
    {
        auto self = std::make_shared<Waiter>(Waiter{lock.mutex(), &cv});
        quint64 deadline;
        {
            std::lock_guard clockLock(m_lock);
            deadline = m_now + ms;
            m_waiters.push_back(self);
        }
        tell("timed wait begins");
        cv.wait(lock, [&] {
            if (ready())
                return true;
            bool due;
            {
                std::lock_guard clockLock(m_lock);
                due = m_now >= deadline;
                self->seenStep = m_steps;
            }
            m_looked.notify_all();
            return due;
        });
        {
            std::unique_lock clockLock(m_lock);
            std::erase(m_waiters, self);
            self->gone = true;
            m_looked.notify_all();
            // A step still wakes this wait: it needs the caller's lock, and
            // the condition variable must live until it is done.
            if (self->pinned > 0) {
                lock.unlock();
                m_looked.wait(clockLock, [&] { return self->pinned == 0; });
                clockLock.unlock();
                lock.lock();
            }
        }
        tell("timed wait ends");
        return ready();
    }
    // Timed waits under way.
    int waiting() const
    {
        std::lock_guard clockLock(m_lock);
        return int(m_waiters.size());
    }
    // Steps the time; true once every timed wait under way has seen the new
    // time (false only when one did not within the failure deadline).
    [[nodiscard]] bool advance(quint64 ms)
    {
        std::vector<std::shared_ptr<Waiter>> woken;
        quint64 step;
        {
            std::lock_guard clockLock(m_lock);
            m_now += ms;
            step = ++m_steps;
            woken = m_waiters;
            for (const auto &waiter : woken)
                ++waiter->pinned;
        }
        for (const auto &waiter : woken) {
            // Taken and released so the wake cannot fall between the
            // waiter's look at the time and its sleep.
            {
                std::lock_guard callerLock(*waiter->mutex);
            }
            waiter->cv->notify_all();
        }
        std::unique_lock clockLock(m_lock);
        for (const auto &waiter : woken)
            --waiter->pinned;
        m_looked.notify_all();
        return m_looked.wait_for(clockLock, std::chrono::seconds(FailureDeadlineS), [&] {
            return std::all_of(woken.begin(), woken.end(), [step](const auto &waiter) {
                return waiter->gone || waiter->seenStep >= step;
            });
        });
    }

private:
    static constexpr int FailureDeadlineS = 30;
    struct Waiter
    {
        std::mutex *mutex;
        std::condition_variable *cv;
        quint64 seenStep = 0;
        int pinned = 0; // steps that still wake it
        bool gone = false;
    };
    void tell(const char *what)
    {
        if (m_events)
            m_events->changed(what);
    }

    testsupport::ThreadEventWait *const m_events;
    mutable std::mutex m_lock; // taken after a waiter's own lock, never before
    std::condition_variable m_looked;
    quint64 m_now = 1000;
    quint64 m_steps = 0;
    std::vector<std::shared_ptr<Waiter>> m_waiters;
};

// The worker's time for tests on the simulator, whose bus waits run on the
// port's own clock. The worker's own pauses (the 750 ms follow-up, the
// progress steps, the ZUx retries: every wait on another thread than the one
// that made the clock) take no real time: unless their state is there
// already, the time jumps to their end. A wait on the thread that made the
// clock (the test's, the user interface's) waits for the worker: it ends on
// the worker's event (idle, stop) and counts the real time it took, up to
// its full length, so a job slowed down by a starved simulator is waited for
// as long as the program would wait for it instead of being given up at once.
//
// `events` (optional) is told when a wait on another thread begins: the
// worker thread has finished what came before it (a follow-up job, say).
//
// `setWorkerWaitsPass(true)`: a wait on the clock's thread for the worker
// passes its time at once too (a test of a job that never comes to rest,
// where the program would wait out the whole time).
class InstantWorkerClock : public WorkerClock
{
public:
    explicit InstantWorkerClock(testsupport::ThreadEventWait *events = nullptr)
        : m_events(events)
    {}
    quint64 nowMs() const override { return m_now.load(); }
    void setWorkerWaitsPass(bool pass) { m_workerWaitsPass.store(pass); }
    bool waitFor(std::condition_variable &cv, std::unique_lock<std::mutex> &lock, quint64 ms,
                 const std::function<bool()> &ready) override
    {
        if (std::this_thread::get_id() == m_waitsForTheWorker && !m_workerWaitsPass.load()) {
            const auto began = std::chrono::steady_clock::now();
            const bool done = cv.wait_for(lock, std::chrono::milliseconds(ms), ready);
            const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - began);
            m_now.fetch_add(done ? std::min<quint64>(quint64(took.count()), ms) : ms);
            return done;
        }
        if (m_events)
            m_events->changed("worker waits");
        if (ready())
            return true;
        m_now.fetch_add(ms);
        return ready();
    }

private:
    testsupport::ThreadEventWait *const m_events;
    std::atomic<quint64> m_now{1000};
    std::atomic<bool> m_workerWaitsPass{false};
    const std::thread::id m_waitsForTheWorker = std::this_thread::get_id();
};

// A port that only counts what the worker does with it.
class FakePortControl : public CommPortControl
{
public:
    bool Open(const QString &name, quint32 baud) override
    {
        ++opens;
        if (!openSucceeds)
            return false;
        std::lock_guard lock(m_lock);
        m_name = name;
        m_baud = baud;
        return true;
    }
    bool Start() override
    {
        if (startFailures.load() > 0) {
            --startFailures;
            return false;
        }
        running = true;
        return true;
    }
    bool Stop() override
    {
        ++stops;
        running = false;
        if (events)
            events->changed("port stopped");
        return true;
    }
    bool IsRunning() const override { return running.load(); }
    QString GetPortName() const override
    {
        std::lock_guard lock(m_lock);
        return m_name;
    }
    quint32 GetBaudRate() const override
    {
        std::lock_guard lock(m_lock);
        return m_baud;
    }
    void ResetSentCount() override {}
    bool SignalSendComplete() override { return true; }
    CommPortApi *api() override { return nullptr; }

    std::atomic<int> opens{0}, stops{0};
    std::atomic<bool> openSucceeds{true};
    std::atomic<int> startFailures{0};
    // Cleared by a test to play a peer that hung up.
    std::atomic<bool> running{false};
    // Told of each stop, when set (before the worker starts).
    testsupport::ThreadEventWait *events = nullptr;

private:
    mutable std::mutex m_lock;
    QString m_name;
    quint32 m_baud = 0;
};

// Records what the worker asks of the user interface; `events`, when set
// (before the worker starts), is told after each record.
class RecordingHost : public WorkerHost
{
public:
    void postNotify(int code, qint64 value) override
    {
        {
            std::lock_guard lock(m_lock);
            notices.emplace_back(code, value);
        }
        recorded("notice");
    }
    void postStatusIdle() override
    {
        ++statusPosts;
        recorded("status");
    }
    void progressUpdate(std::weak_ptr<CStatusSink>, bool active, const QString &text,
                        int delayMs) override
    {
        {
            std::lock_guard lock(m_lock);
            progress.push_back({active, text, delayMs});
        }
        recorded("progress");
    }
    void messageBox(const QString &text) override
    {
        {
            std::lock_guard lock(m_lock);
            boxes << text;
        }
        recorded("box");
    }
    void errorBox(const QString &text, const QString &title) override
    {
        {
            std::lock_guard lock(m_lock);
            boxes << title + QLatin1Char('|') + text;
        }
        recorded("error box");
    }
    void recorded(const char *what)
    {
        if (events)
            events->changed(what);
    }
    std::vector<std::pair<int, qint64>> noticesSeen()
    {
        std::lock_guard lock(m_lock);
        return notices;
    }
    QStringList boxesSeen()
    {
        std::lock_guard lock(m_lock);
        return boxes;
    }

    struct Progress
    {
        bool active;
        QString text;
        int delayMs;
    };
    std::vector<Progress> progress;
    std::atomic<int> statusPosts{0};
    testsupport::ThreadEventWait *events = nullptr;

private:
    std::mutex m_lock;
    std::vector<std::pair<int, qint64>> notices;
    QStringList boxes;
};

// Readable failures.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '{';
    for (const QString &text : list)
        *os << '"' << text.toStdString() << "\" ";
    *os << '}';
}
