#include "WaitUntil.h"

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
