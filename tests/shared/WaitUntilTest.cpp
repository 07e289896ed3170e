#include "WaitUntil.h"
#include "SteppingClock.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
class StepClock : public WaitClock
{
public:
    qint64 nowMs() const override { return now; }
    qint64 now = 0;
};

// A stepping clock that counts how often it was read and how often a wait
// had it pass its idle time.
class CountingClock : public SteppingClock
{
public:
    using SteppingClock::SteppingClock;
    qint64 nowMs() const override
    {
        ++reads;
        return SteppingClock::nowMs();
    }
    bool passIdleTime(qint64 deadlineMs) const override
    {
        const bool passed = SteppingClock::passIdleTime(deadlineMs);
        jumps += passed ? 1 : 0;
        return passed;
    }
    mutable int reads = 0;
    mutable int jumps = 0;
};
} // namespace

TEST(WaitUntil, EndsOnConditionTimeoutOrCancel)
{
    bool flag = false;
    QTimer::singleShot(20, [&] { flag = true; });
    EXPECT_EQ(waitUntil([&] { return flag; }, 5000), WaitResult::Satisfied);

    QElapsedTimer t;
    t.start();
    EXPECT_EQ(waitUntil([] { return false; }, 50), WaitResult::TimedOut);
    EXPECT_GE(t.elapsed(), 50);

    bool cancel = false;
    QTimer::singleShot(20, [&] { cancel = true; });
    EXPECT_EQ(waitUntil([] { return false; }, -1, &cancel), WaitResult::Cancelled);
}

TEST(WaitUntil, NestsAndUsesInjectedClock)
{
    StepClock clock;
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        clock.now += 100;
        ++ticks;
        if (ticks == 2) // a nested wait inside a handler of the outer one
            waitFor(10);
    });
    timer.start(1);
    EXPECT_EQ(waitUntil([] { return false; }, 1000, nullptr, &clock), WaitResult::TimedOut);
    EXPECT_GE(ticks, 10);
}

TEST(WaitUntil, ATestClockPassesQuietTimeAtOnceButNotWhileEventsRun)
{
    // Nothing happens: the five seconds on the clock pass in one jump after
    // a quiet tick or two (a few readings, not the 5,000 steps of a clock
    // that only stepped), and the wait ends exactly at its deadline.
    CountingClock quiet(1);
    QElapsedTimer real;
    real.start();
    EXPECT_EQ(waitFor(5000, nullptr, &quiet), WaitResult::Satisfied);
    testsupport::printTime("quiet_wait_ms", real.elapsed());
    EXPECT_EQ(quiet.jumps, 1);
    EXPECT_LT(quiet.reads, 50);
    EXPECT_GE(quiet.peek(), 5000);
    EXPECT_LT(quiet.peek(), 5010);

    // Events keep coming (a reply on its way): the clock only steps, so the
    // wait sees the event that ends it before its time runs out.
    SteppingClock busy(1);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(1);
    EXPECT_EQ(waitUntil([&] { return ticks >= 20; }, 5000, nullptr, &busy), WaitResult::Satisfied);
    EXPECT_LT(busy.peek(), 5000);

    // A wait without a time limit never jumps: it ends on its condition.
    bool flag = false;
    QTimer::singleShot(30, [&] { flag = true; });
    SteppingClock endless(1);
    EXPECT_EQ(waitUntil([&] { return flag; }, -1, nullptr, &endless), WaitResult::Satisfied);
}
