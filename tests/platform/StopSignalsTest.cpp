// A stop signal posts the program's stop; a stop that does not end in time
// ends the process with the signal's status, never as a success, unless the
// program has said it is done (its settings written): then the deadline cuts
// off only its teardown, and the process ends with the program's code. Each
// case runs in a child process of its own: the deadline ends the whole
// process.

#include "StopSignals.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Waits in the child until another thread ends the process.
[[noreturn]] void waitToBeEnded()
{
    for (;;)
        pause();
}

TEST(StopSignalsDeathTest, AStopThatDoesNotEndInTimeEndsWithTheSignalsStatus)
{
    const struct
    {
        int signal;
        int status;
    } cases[] = {{SIGTERM, 143}, {SIGINT, 130}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.signal);
        EXPECT_EXIT(
            {
                StopSignals stops(50ms);
                // The program is busy: its posted stop never runs.
                stops.setStop([] { std::_Exit(0); });
                kill(getpid(), c.signal);
                waitToBeEnded();
            },
            testing::ExitedWithCode(c.status), "");
    }
}

TEST(StopSignalsDeathTest, ADeadlineAfterTheProgramIsDoneEndsWithTheProgramsCode)
{
    const struct
    {
        int signal;
        int code;
    } cases[] = {{SIGTERM, 0}, {SIGINT, 0}, {SIGTERM, 4}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.signal << " code " << c.code);
        EXPECT_EXIT(
            {
                StopSignals stops(50ms);
                stops.setStop([] {});
                // Stopped and done; its teardown never ends.
                stops.stopped(c.code);
                kill(getpid(), c.signal);
                waitToBeEnded();
            },
            testing::ExitedWithCode(c.code), "");
    }
}

TEST(StopSignalsDeathTest, TheStopRunsOnTheApplicationsThreadWithinTheDeadline)
{
    EXPECT_EXIT(
        {
            StopSignals stops(60s);
            stops.setStop([] { QCoreApplication::exit(7); });
            kill(getpid(), SIGTERM);
            std::_Exit(QCoreApplication::exec());
        },
        testing::ExitedWithCode(7), "");
}

TEST(StopSignalsDeathTest, ASignalBeforeTheProgramExistsStopsItOnceItDoes)
{
    EXPECT_EXIT(
        {
            StopSignals stops(60s);
            kill(getpid(), SIGTERM);
            // Whether the signal thread takes it before or after the stop
            // is set, the stop runs once the event loop does.
            stops.setStop([] { QCoreApplication::exit(9); });
            std::_Exit(QCoreApplication::exec());
        },
        testing::ExitedWithCode(9), "");
}

} // namespace
