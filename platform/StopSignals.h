#pragma once

#include <chrono>
#include <functional>
#include <memory>

// SIGINT and SIGTERM as the operator's request to end the program. The
// signals are taken by a thread of their own, which posts the program's stop
// to the application's event loop and then gives the program a deadline:
// the ordinary stop saves the settings and closes the ports well within it;
// past it the process ends as a process the signal ended would (128 + the
// signal's number), since the settings may not have been written. A program
// that has said it is done (`stopped`) has written them: what the deadline
// then cuts off is teardown that writes nothing, and the process ends with
// the program's own exit code.
class StopSignals
{
public:
    static constexpr int SignalExitBase = 128;

    // Blocks the stop signals in the calling thread, and so in every thread
    // it starts afterwards, and starts the thread that takes them. Made first
    // thing in main(), before any other thread starts.
    explicit StopSignals(std::chrono::milliseconds deadline);
    // The program is gone: a later signal no longer reaches it (the deadline
    // still ends the process).
    ~StopSignals();

    StopSignals(const StopSignals &) = delete;
    StopSignals &operator=(const StopSignals &) = delete;

    // The program's stop, run on the application's thread when a signal
    // comes; at once (posted) when one came before. An empty function
    // forgets it.
    void setStop(std::function<void()> stop);
    // The program has done what its stop must do (settings written, ports
    // closed) and ends with `exitCode`: a deadline that comes during the rest
    // of the teardown ends the process with that code.
    void stopped(int exitCode);

private:
    struct State;
    // Shared with the signal thread, which outlives main().
    std::shared_ptr<State> m_state;
};
