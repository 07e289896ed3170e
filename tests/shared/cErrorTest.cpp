#include "cError.h"
#include "ErrorText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
struct Shown
{
    QString text;
    QString title;
    int style = -1;
};
} // namespace

TEST(cError, BuildsTextAndShowsThroughPresenter)
{
    Shown shown;
    int answer = MsgBox::Yes;
    cError err([&](const QString &text, const QString &title, int style) {
        shown = {text, title, style};
        return answer;
    });
    EXPECT_EQ(err.buttons(), 48);

    err.setErrnum(53);
    EXPECT_EQ(err.text(),
              "Der folgende Fehler ist aufgetreten :\r\nError 53 (File not found)\r\n\r\n");

    err.init();
    err.append("Load");
    err.appendline("this?");
    err.setErrnum(70);
    err.newline(1);
    EXPECT_EQ(err.text(), "Load\r\nthis?\r\n\r\nDer folgende Fehler ist aufgetreten :\r\n"
                          "Error 70 (Permission denied)\r\n\r\n\r\n");

    err.setButtons(MsgBox::YesNo | MsgBox::Question);
    err.setTitle("first");
    EXPECT_EQ(err.Show(), MsgBox::Yes);
    EXPECT_EQ(shown.title, "first");
    EXPECT_EQ(shown.style, 36);

    answer = MsgBox::No;
    EXPECT_EQ(err.Show("second"), MsgBox::No);
    EXPECT_EQ(shown.title, "second");
    EXPECT_EQ(shown.text, err.text()); // the text stays for a second Show
}

TEST(cError, LogErrText)
{
    EXPECT_EQ(cError::logErrText(53), "Error 53 (File not found)");
    EXPECT_EQ(cError::logErrText(53, "openLog", "modLog"),
              "Error 53 (File not found) in procedure openLog of module modLog");
    EXPECT_EQ(cError::logErrText(9999, "", "modLog"),
              "Error 9999 (Application-defined or object-defined error) of module modLog");
}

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
        EXPECT_EQ(MsgBox::show("line 1\r\n<b>line 2</b>", "", c.style), c.expected);
        EXPECT_EQ(seenTitle, "Tavro");
        EXPECT_EQ(seenText, "line 1\n<b>line 2</b>");
        EXPECT_EQ(seenIcon, c.icon);
        EXPECT_EQ(seenDefault, c.expectedDefault);
    }
}
