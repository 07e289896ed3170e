// The version tip: its text, its close on a click and after its time, and
// the picture that slides down and stops at the bottom.

#include "frmTipFenster.h"
#include "DeliveredWait.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QTest>

TEST(frmTipFenster, TextClicksTimerAndSlide)
{
    QWidget owner;
    QPointer<frmTipFenster> tip = new frmTipFenster(QString(), &owner);
    EXPECT_EQ(tip->Label1()->text(), "version information received");
    tip->showAt(100, 400);
    // The second argument is where the tip's bottom edge goes: whatever the height, showAt(100,
    // 400) must leave y + height at 400.
    EXPECT_EQ(tip->y() + tip->height(), 400);
    EXPECT_EQ(tip->Image2()->y(), tip->height() / 2);
    // One millisecond a step makes the slide quick; the wait relies on the timer stopping itself
    // at the end.
    tip->Timer2()->setInterval(1);
    ASSERT_TRUE(testsupport::DeliveredWait::until([&] { return !tip->Timer2()->isActive(); }));
    EXPECT_GT(tip->Image2()->y(), tip->height() / 2);
    EXPECT_LE(tip->Image2()->geometry().bottom() + 1, tip->height());
    QTest::mouseClick(tip, Qt::LeftButton);
    // The click may have deleted the tip already or only hidden it; the null check on the QPointer
    // covers both.
    EXPECT_FALSE(tip && tip->isVisible());
    EXPECT_TRUE(testsupport::DeliveredWait::until([&] { return tip.isNull(); }))
        << "a closed tip is deleted";

    QPointer<frmTipFenster> timed = new frmTipFenster(QStringLiteral("MOX210"), &owner);
    EXPECT_EQ(timed->Label1()->text(), "version information received\nMOX210");
    timed->showAt(0, 300);
    EXPECT_EQ(timed->Timer1()->interval(), 5000);
    // Restarting with 1 replaces the 5000 ms interval checked above, so the test need not wait it
    // out.
    timed->Timer1()->start(1);
    EXPECT_TRUE(testsupport::DeliveredWait::until([&] { return timed.isNull(); }));
}
