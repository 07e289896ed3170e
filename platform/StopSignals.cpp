/*
 * Turns SIGINT and SIGTERM into a queued call on the application's event loop, backed by a hard
 * exit. A detached thread waits for the first signal, records it in the shared state, posts the
 * stop, sleeps out the deadline and ends the process. The mutex orders this against setStop and
 * stopped, so a signal that comes before the stop is set is still delivered.
 */
#include "StopSignals.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <thread>

struct StopSignals::State
{
    std::mutex lock;
    std::function<void()> stop;
    bool requested = false;
    std::optional<int> exitCode; // set once the program is done

    // Called with the lock held.
    void post() const
    {
        if (!stop)
            return;
        QMetaObject::invokeMethod(qApp, stop, Qt::QueuedConnection);
    }
};

namespace {

sigset_t stopSignalSet()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

} // namespace

StopSignals::StopSignals(std::chrono::milliseconds deadline)
    : m_state(std::make_shared<State>())
{
    const sigset_t waited = stopSignalSet();
    pthread_sigmask(SIG_BLOCK, &waited, nullptr);
    // The lambda holds its own reference to the state, which therefore survives this object.
    std::thread([state = m_state, waited, deadline] {
        int signal = 0;
        if (sigwait(&waited, &signal) != 0)
            return;
        {
            std::lock_guard guard(state->lock);
            state->requested = true;
            state->post();
        }
        std::this_thread::sleep_for(deadline);
        std::lock_guard guard(state->lock);
        // _Exit runs no destructors or atexit handlers, so a stuck teardown cannot hold it up.
        // SIGTERM (15) without an exit code gives 143.
        std::_Exit(state->exitCode ? *state->exitCode : SignalExitBase + signal);
    }).detach();
}

StopSignals::~StopSignals()
{
    setStop({});
}

void StopSignals::stopped(int exitCode)
{
    std::lock_guard guard(m_state->lock);
    m_state->exitCode = exitCode;
}

void StopSignals::setStop(std::function<void()> stop)
{
    std::lock_guard guard(m_state->lock);
    m_state->stop = std::move(stop);
    if (m_state->requested)
        m_state->post();
}
