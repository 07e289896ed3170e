/*
 * Shows message boxes for several style values, answers each from a timer and checks what was
 * displayed and which result came back. The box blocks its caller, so the answer is queued first,
 * and the values seen are copied out for checking after the call returns.
 */
#include "MsgBoxWidgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

TEST(MsgBox, ShowsTheStyleAndReportsThePressedButton)
{
    struct Case
    {
        int style;
        QMessageBox::StandardButton press; // NoButton: close with Esc
        QMessageBox::Icon icon;
        QMessageBox::StandardButton expectedDefault;
        int expected;
    };
    // Esc depends on the buttons: with a Cancel button it gives Cancel, with OK alone it gives Ok.
    // Without a default flag the first button is the default, so the second row expects Yes.
    const Case cases[] = {
        {MsgBox::YesNo | MsgBox::Question | MsgBox::DefaultButton2, QMessageBox::No,
         QMessageBox::Question, QMessageBox::No, MsgBox::No},
        {MsgBox::YesNoCancel | MsgBox::Exclamation, QMessageBox::NoButton, QMessageBox::Warning,
         QMessageBox::Yes, MsgBox::Cancel},
        {MsgBox::OkOnly | MsgBox::Critical, QMessageBox::NoButton, QMessageBox::Critical,
         QMessageBox::Ok, MsgBox::Ok},
        {MsgBox::AbortRetryIgnore | MsgBox::DefaultButton3, QMessageBox::Retry, QMessageBox::NoIcon,
         QMessageBox::Ignore, MsgBox::Retry},
    };
    for (const Case &c : cases) {
        QString seenTitle;
        QString seenText;
        QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
        QMessageBox::StandardButton seenDefault = QMessageBox::NoButton;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seenTitle = box->windowTitle();
            seenText = box->text();
            seenIcon = box->icon();
            seenDefault = box->standardButton(box->defaultButton());
            if (c.press != QMessageBox::NoButton) {
                box->button(c.press)->click();
            } else {
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(box, &esc);
            }
        });
        EXPECT_EQ(MsgBoxWidgets::show("line 1\r\n<b>line 2</b>", "", c.style), c.expected);
        EXPECT_EQ(seenTitle, "Tavro");
        // CR LF becomes LF, and the tags stay in the text as written.
        EXPECT_EQ(seenText, "line 1\n<b>line 2</b>");
        EXPECT_EQ(seenIcon, c.icon);
        EXPECT_EQ(seenDefault, c.expectedDefault);
    }
}
