/*
 * Drives the two user command windows through their widgets and checks the text they hand on.
 */
#include "UserCommandHistory.h"
#include "frmButton.h"
#include "frmUserCommand.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

TEST(frmUserCommand, BusModeTakesOnlyHexAndSendsIntoTheHistory)
{
    UserCommandHistory history;
    QStringList sent;
    frmUserCommand w(history, {true, 0x3F, 0x11, [&](const QString &t) { sent << t; }});
    w.chkOnTop->setChecked(true);
    // The comma and the blank are dropped and letters turn to capitals as they are typed.
    QTest::keyClicks(w.Combo1->lineEdit(), QStringLiteral("fd3f,11 02"));
    EXPECT_EQ(w.Combo1->currentText(), QStringLiteral("FD3F1102"));
    w.sendCommand();
    EXPECT_EQ(sent, QStringList{"FD3F1102"});
    EXPECT_EQ(history.entries(), QStringList{"FD3F1102"});
}

TEST(frmButton, PresetFillsCaptionAndCommand)
{
    frmButton dlg(false, QStringLiteral("old"), QStringLiteral("V"));
    dlg.cbCommand->setCurrentIndex(3);
    // Setting the index from code does not emit activated, which Qt keeps for the user's choice,
    // so the test emits it.
    emit dlg.cbCommand->activated(3);
    EXPECT_EQ(dlg.caption(), QStringLiteral("version request"));
    EXPECT_EQ(dlg.command(), QStringLiteral("V"));
    EXPECT_FALSE(dlg.accepted());
}
