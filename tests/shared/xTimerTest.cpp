#include "xTimer.h"

#include <QThread>

#include <gtest/gtest.h>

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
    t.Start();
    QThread::msleep(30);
    t.Halt();
    const double first = t.RunTime();
    EXPECT_GE(first, 29.0);
    EXPECT_LT(first, 2000.0);
    QThread::msleep(5);
    EXPECT_EQ(t.RunTime(), first); // no reading of its own

    // A new Start without a Halt is measured against the older stop count.
    QThread::msleep(2);
    t.Start();
    EXPECT_LT(t.RunTime(), 0.0);
}
