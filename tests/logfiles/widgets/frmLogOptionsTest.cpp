/*
 * Drives the options dialog through real clicks and key presses and checks that the enabled
 * controls, the preview text and the resulting flags follow.
 */
#include "frmLogOptions.h"
#include "FakeLogClock.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

TEST(frmLogOptionsTest, ControlsFollowTheChoiceAndThePreviewIsLive)
{
    FakeLogClock clock;
    frmLogOptions dialog(AutoLogOptions(), clock);
    EXPECT_TRUE(dialog.checkBoxLogStandard()->isChecked());
    EXPECT_TRUE(dialog.checkBoxLogLeadingDummies()->isChecked());
    // Checked but disabled: the choice is kept while no bus frames are logged.
    EXPECT_FALSE(dialog.checkBoxLogLeadingDummies()->isEnabled());
    EXPECT_FALSE(dialog.txtDelimiter()->isEnabled());
    EXPECT_TRUE(dialog.optionButtonTimeFormat(1)->isChecked());

    dialog.checkBoxLogBusTx()->click();
    EXPECT_TRUE(dialog.checkBoxLogLeadingDummies()->isEnabled());
    EXPECT_TRUE(dialog.txtDelimiter()->isEnabled());
    EXPECT_FALSE(dialog.txtRxMarker()->isEnabled());
    QTest::keyClicks(dialog.txtDelimiter(), QStringLiteral("-"));
    dialog.optionButtonTimeFormat(2)->click();
    EXPECT_EQ(dialog.txtPreview()->toPlainText(),
              QStringLiteral("0000120000  000000000000000000000000 [EPC class1 Gen2]\n"
                             "0000120000  FF-FF-FD-3F-11-0B-57-02-FE\n"));
    dialog.optionButtonTimeFormat(0)->click();
    // Going from milliseconds to no timestamp leaves 16 set and adds 32, hence 48; the 4 comes
    // from the sent frames ticked above.
    EXPECT_EQ(dialog.choice().options.LogFlags, 4 | 48);
}
