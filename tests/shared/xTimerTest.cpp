#include "xTimer.h"

#include <QThread>

#include <gtest/gtest.h>

#include <chrono>

TEST(xTimer, FreshAndCalibratedReadZero)
{
    xTimer fresh;
    EXPECT_EQ(fresh.RunTime(), 0.0);

    xTimer calibrated;
    calibrated.Calibrieren();
    EXPECT_EQ(calibrated.RunTime(), 0.0);
}

TEST(xTimer, MeasuresBetweenStartAndHaltAndKeepsTheResult)
{
    xTimer t;
    t.Calibrieren();
    // The same span on the monotonic clock, taken around the stopwatch's
    // readings: the stopwatch reads at most that, in milliseconds, however
    // long the machine took.
    const auto outerStart = std::chrono::steady_clock::now();
    t.Start();
    QThread::msleep(30);
    t.Halt();
    const std::chrono::duration<double, std::milli> outer =
        std::chrono::steady_clock::now() - outerStart;
    const double first = t.RunTime();
    EXPECT_GE(first, 29.0);
    EXPECT_LE(first, outer.count());
    QThread::msleep(5);
    EXPECT_EQ(t.RunTime(), first); // no reading of its own

    // A new Start without a Halt is measured against the older stop count.
    QThread::msleep(2);
    t.Start();
    EXPECT_LT(t.RunTime(), 0.0);
}
