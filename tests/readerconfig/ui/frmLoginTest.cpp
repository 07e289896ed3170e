// The login dialog: how it was left decides what it reports.

#include "frmLogin.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

TEST(frmLogin, OkReportsWhatWasTypedAndEveryOtherWayReportsNothing)
{
    enum class Leave { Ok, Cancel, Esc, CloseBox, Enter };
    struct Case
    {
        Leave leave;
        bool ok;
    };
    // Return in the password box has to count as Ok, while Esc and the close box count as Cancel.
    for (const Case c :
         {Case{Leave::Ok, true}, Case{Leave::Enter, true}, Case{Leave::Cancel, false},
          Case{Leave::Esc, false}, Case{Leave::CloseBox, false}}) {
        SCOPED_TRACE(int(c.leave));
        frmLogin login(nullptr, QStringLiteral("mirsek"));
        EXPECT_EQ(login.windowTitle(), "Login");
        EXPECT_EQ(login.txtUserName->text(), "mirsek");
        EXPECT_EQ(login.txtPassword->echoMode(), QLineEdit::Password);
        // Queued before exec(), which blocks, and run by the dialog's own event loop. Without it
        // nobody would leave the dialog and the test would hang.
        QTimer::singleShot(0, &login, [&] {
            login.txtPassword->setText(QStringLiteral("Secret"));
            switch (c.leave) {
            case Leave::Ok:
                login.cmdOK->click();
                break;
            case Leave::Enter:
                QTest::keyClick(login.txtPassword, Qt::Key_Return);
                break;
            case Leave::Cancel:
                login.cmdCancel->click();
                break;
            case Leave::Esc:
                QTest::keyClick(login.txtPassword, Qt::Key_Escape);
                break;
            case Leave::CloseBox:
                // Goes through the window's close event, not through a button, so this way out
                // needs its own check.
                login.close();
                break;
            }
        });
        login.exec();
        EXPECT_EQ(login.ok(), c.ok);
        // The name was filled in from the start and the password typed in every case, so the empty
        // results show that the dialog withholds them.
        EXPECT_EQ(login.UserName(), c.ok ? "mirsek" : "");
        EXPECT_EQ(login.PassWord(), c.ok ? "Secret" : "");
    }
}

} // namespace
