#include "WaitUntil.h"
#include "SteppingClock.h"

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
    // Nothing happens: five seconds on the clock cost a tick or two of real
    // time, and the wait ends exactly at its deadline.
    SteppingClock quiet(1);
    QElapsedTimer real;
    real.start();
    EXPECT_EQ(waitFor(5000, nullptr, &quiet), WaitResult::Satisfied);
    EXPECT_LT(real.elapsed(), 1000);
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
