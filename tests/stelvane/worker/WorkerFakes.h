#pragma once

#include "CStatusSink.h"
#include "CommPortControl.h"
#include "WorkerClock.h"
#include "WorkerHost.h"

#include <QStringList>

#include <ostream>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// A clock whose time only the test moves. Timed waits end when the waited-for
// state comes or the test has moved the time past their deadline; they look
// at the time every millisecond of real time (test equipment only).
class ManualWorkerClock : public WorkerClock
{
public:
    quint64 nowMs() const override { return m_now.load(); }
    bool waitFor(std::condition_variable &cv, std::unique_lock<std::mutex> &lock, quint64 ms,
                 const std::function<bool()> &ready) override
    {
        const quint64 deadline = m_now.load() + ms;
        ++m_waiting;
        bool result = true;
        while (!ready()) {
            const bool due = m_now.load() >= deadline;
            ++m_looks;
            if (due) {
                result = false;
                break;
            }
            cv.wait_for(lock, std::chrono::milliseconds(1));
        }
        --m_waiting;
        return result;
    }
    // Timed waits under way: a test steps the time only once the wait it
    // means has taken its deadline.
    int waiting() const { return m_waiting.load(); }
    void advance(quint64 ms) { m_now.fetch_add(ms); }
    // How often the waits have compared the time with their deadlines: once
    // this has grown by two since a step, every wait under way saw the new
    // time (the first look may have read the time before the step).
    quint64 looks() const { return m_looks.load(); }

private:
    std::atomic<quint64> m_now{1000};
    std::atomic<int> m_waiting{0};
    std::atomic<quint64> m_looks{0};
};

// The worker's time for tests on the simulator, whose bus waits run on the
// port's own clock. The worker's own pauses (the 750 ms follow-up, the
// progress steps, the ZUx retries: every wait on another thread than the one
// that made the clock) last at most a few real milliseconds and then count as
// their full time. A wait on the thread that made the clock (the test's, the
// user interface's) waits for the worker: it ends on the worker's event (idle,
// stop) and counts the real time it took, up to its full length, so a job
// slowed down by a starved simulator is waited for as long as the program
// would wait for it instead of being given up after a few milliseconds.
class InstantWorkerClock : public WorkerClock
{
public:
    static constexpr quint64 RealSliceMs = 5;
    quint64 nowMs() const override { return m_now.load(); }
    bool waitFor(std::condition_variable &cv, std::unique_lock<std::mutex> &lock, quint64 ms,
                 const std::function<bool()> &ready) override
    {
        if (std::this_thread::get_id() == m_waitsForTheWorker) {
            const auto began = std::chrono::steady_clock::now();
            const bool done = cv.wait_for(lock, std::chrono::milliseconds(ms), ready);
            const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - began);
            m_now.fetch_add(done ? std::min<quint64>(quint64(took.count()), ms) : ms);
            return done;
        }
        if (cv.wait_for(lock, std::chrono::milliseconds(std::min(ms, RealSliceMs)), ready))
            return true;
        m_now.fetch_add(ms);
        return ready();
    }

private:
    std::atomic<quint64> m_now{1000};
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

private:
    mutable std::mutex m_lock;
    QString m_name;
    quint32 m_baud = 0;
};

class RecordingHost : public WorkerHost
{
public:
    void postNotify(int code, qint64 value) override
    {
        std::lock_guard lock(m_lock);
        notices.emplace_back(code, value);
    }
    void postStatusIdle() override { ++statusPosts; }
    void progressUpdate(std::weak_ptr<CStatusSink>, bool active, const QString &text,
                        int delayMs) override
    {
        std::lock_guard lock(m_lock);
        progress.push_back({active, text, delayMs});
    }
    void messageBox(const QString &text) override
    {
        std::lock_guard lock(m_lock);
        boxes << text;
    }
    void errorBox(const QString &text, const QString &title) override
    {
        std::lock_guard lock(m_lock);
        boxes << title + QLatin1Char('|') + text;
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

private:
    std::mutex m_lock;
    std::vector<std::pair<int, qint64>> notices;
    QStringList boxes;
};

// Waits in real time for a state another thread brings.
template <typename Pred>
bool eventually(Pred pred, int ms = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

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
