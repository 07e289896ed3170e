#pragma once

#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace testsupport {

// EventWait's counterpart for waits across threads, without an event loop:
// the fakes and the worker's observers tell it of each thing they record
// (`changed`, from any thread), and a waiter on any thread looks at its state
// once, then again only after such an event. The deadline only ends a wait
// that failed; it is no polling interval. A state that holds at the deadline
// although no event came since the last look is reported as a fault of the
// test's wiring ("the state came without an event"), not taken as success.
class ThreadEventWait
{
public:
    static constexpr int DefaultDeadlineMs = 60000;

    // Something may have changed; any thread, any locks held (it takes only
    // its own leaf lock).
    void changed(const char *what = "changed")
    {
        {
            std::lock_guard lock(m_lock);
            ++m_events;
            m_trace.push_back(what);
            if (m_trace.size() > TraceLength)
                m_trace.pop_front();
        }
        m_cv.notify_all();
    }

    // True once `pred` holds; false when it still does not at the deadline.
    // `pred` is asked without this object's lock, so it may take the locks
    // of the code under test (whose threads call `changed`).
    bool until(const std::function<bool()> &pred, int deadlineMs = DefaultDeadlineMs)
    {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
        for (;;) {
            const quint64 seen = events();
            if (pred())
                return true;
            std::unique_lock lock(m_lock);
            if (m_cv.wait_until(lock, deadline, [&] { return m_events != seen; }))
                continue;
            lock.unlock();
            if (pred()) {
                std::string trace;
                for (const char *what : lastSeen())
                    trace += std::string(" ") + what + ';';
                std::fprintf(stderr,
                             "ThreadEventWait: the state came without an event; last seen:%s\n",
                             trace.c_str());
            }
            return false;
        }
    }

    quint64 events() const
    {
        std::lock_guard lock(m_lock);
        return m_events;
    }

private:
    static constexpr std::size_t TraceLength = 24;

    std::deque<const char *> lastSeen() const
    {
        std::lock_guard lock(m_lock);
        return m_trace;
    }

    mutable std::mutex m_lock;
    std::condition_variable m_cv;
    quint64 m_events = 0;
    std::deque<const char *> m_trace;
};

} // namespace testsupport
