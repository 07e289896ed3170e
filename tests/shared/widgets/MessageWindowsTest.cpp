/*
 * Drives the program's message windows and its wait cursor with real clicks, keys and close
 * requests. Modal windows block their caller, so each action on them is queued or hooked to an
 * event before the window opens, and results are checked after it closes. Cancelling runs through
 * a shared state object that the window sets and a waiting loop reads. The remaining cases cover
 * trimming of collected text, the saved window position and the delay that holds back the OK
 * button.
 */
#include "CancelState.h"
#include "FrameShape.h"
#include "RegistryStore.h"
#include "ShowHideLog.h"
#include "TestSupport.h"
#include "WaitUntil.h"
#include "Windows.h"
#include "clsWaitCursor.h"
#include "frmErrorBox.h"
#include "frmErrorMessage.h"
#include "frmInfo.h"
#include "frmMessage.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

// Runs `action` on the modal window that opens next.
void onNextModal(std::function<void(QWidget *)> action)
{
    // Call this before the blocking call: the zero timer fires once that call runs its event loop.
    // The action is copied, but anything it captures by reference must live until then. If no
    // modal window is open, the action is skipped.
    QTimer::singleShot(0, [action] {
        QWidget *w = QApplication::activeModalWidget();
        if (w)
            action(w);
    });
}

} // namespace

TEST(frmInfoTest, CancelEndsAWaitingLoop)
{
    CancelState state;
    frmInfo info(state);
    info.setWindowTitle(QStringLiteral("scanning device addresses"));
    info.show();
    // The click has to come from a timer, since the wait below occupies the test; waitUntil keeps
    // events running, so the timer can fire.
    QTimer::singleShot(30, info.cmdCancel(), &QPushButton::click);

    // The condition never holds, so only the flag can end the wait before its 5000 ms. The result
    // must be Cancelled, not a timeout.
    const WaitResult r = waitUntil([] { return false; }, 5000, &state.cancelRequested);
    EXPECT_EQ(r, WaitResult::Cancelled);
    EXPECT_TRUE(state.cancelRequested);
    EXPECT_FALSE(info.isVisible());
}

TEST(frmInfoTest, EscCancelsOnlyWhileCancelIsShown)
{
    CancelState state;
    frmInfo info(state);
    info.cmdCancel()->hide();
    info.show();
    // With the button hidden the task cannot be cancelled, so Esc must neither set the flag nor
    // close the window.
    QTest::keyClick(&info, Qt::Key_Escape);
    EXPECT_FALSE(state.cancelRequested);
    EXPECT_TRUE(info.isVisible());

    info.cmdCancel()->show();
    QTest::keyClick(&info, Qt::Key_Escape);
    EXPECT_TRUE(state.cancelRequested);
    EXPECT_FALSE(info.isVisible());
}

TEST(frmInfoTest, ClosingByTheCallerDoesNotCancel)
{
    CancelState state;
    frmInfo info(state);
    info.show();
    // Code that closes the window after its work is done must not look like the operator
    // cancelling.
    info.close();
    EXPECT_FALSE(state.cancelRequested);
}

TEST(frmInfoTest, AnimationStepsEvery100msAfterAnEmptyFirstTick)
{
    CancelState state;
    frmInfo info(state);
    info.show();
    EXPECT_EQ(info.Timer1()->interval(), 100);
    EXPECT_TRUE(info.Timer1()->isActive());
    // Drive the ticks by hand: the first shows nothing, then pictures 1..5
    // repeat.
    std::vector<int> shown;
    // The loop processes no events, so the running timer adds no ticks of its own and the test
    // need not wait for 12 intervals.
    for (int i = 0; i < 12; ++i) {
        QMetaObject::invokeMethod(info.Timer1(), "timeout");
        shown.push_back(info.shownPicture());
    }
    // One empty tick, two full rounds of 1 to 5 and the start of a third make 12. The wrap goes
    // back to 1, so 0 never returns.
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1}));
    info.hide();
    EXPECT_FALSE(info.Timer1()->isActive());
}

TEST(frmInfoTest, DrawShapeInsetsTheRectangle)
{
    CancelState state;
    frmInfo info(state);
    info.setFixedSize(200, 100);
    // The inset applies on all four sides: 200 - 2 * 10 = 180 and 100 - 2 * 10 = 80. The size is
    // fixed first because the rectangle follows from it.
    frmInfo::drawShape(&info, info.Shape2(), 10, Qt::red, 3);
    EXPECT_EQ(info.Shape2()->geometry(), QRect(10, 10, 180, 80));
    EXPECT_EQ(info.Shape2()->borderWidth(), 3);
}

TEST(frmErrorBoxTest, ShowsTextAndIconModallyAndClosesWithEnter)
{
    QString seenText;
    bool hadIcon = false;
    // Anzeigen returns only when the box has closed, so the contents are copied out while it is
    // open.
    onNextModal([&](QWidget *w) {
        auto *box = qobject_cast<frmErrorBox *>(w);
        ASSERT_NE(box, nullptr);
        seenText = box->Label1()->text();
        hadIcon = !box->windowIcon().isNull();
        EXPECT_EQ(box->windowTitle(), QStringLiteral("  status message"));
        QTest::keyClick(box, Qt::Key_Return);
    });
    frmErrorBox::Anzeigen(QStringLiteral("write SUCCESS"), frmErrorBox::IconSuccess);
    EXPECT_EQ(seenText, QStringLiteral("write SUCCESS"));
    EXPECT_TRUE(hadIcon);
}

TEST(frmErrorMessageTest, TrimsAboveTenThousandCharacters)
{
    struct Case
    {
        int before;
        int afterTrim;
    };
    // Above 10000 characters, 1000 are cut before the new text is added; exactly 10000 is still
    // left whole.
    for (const Case c : {Case{10001, 9001}, Case{10000, 10000}, Case{0, 0}}) {
        QString text(c.before, QLatin1Char('x'));
        frmErrorMessage::appendTrimmed(text, QStringLiteral("next"));
        // The 6 are "next" and its CR LF, so a text of 10000 grows to 10006 and is cut only by a
        // later call.
        EXPECT_EQ(text.size(), c.afterTrim + 6) << c.before;
        EXPECT_TRUE(text.endsWith(QStringLiteral("next\r\n")));
    }
}

TEST(frmErrorMessageTest, WindowDropsItsOldestTextBeforeTheNextLine)
{
    QWidget main;
    main.setWindowTitle(QStringLiteral("main"));
    frmErrorMessage win(nullptr, &main);
    win.addLine(QString(9999, QLatin1Char('a'))); // 10001 with CR LF
    ASSERT_EQ(win.text().size(), 10001);
    win.addLine(QStringLiteral("B"));
    // Trimming comes before appending: 10001 - 1000 = 9001, plus "B" with CR LF. The cut takes the
    // oldest text, leaving 8999 of the 9999 letters.
    EXPECT_EQ(win.text().size(), 9001 + 3);
    EXPECT_TRUE(win.text().startsWith(QString(8999, QLatin1Char('a')) + QStringLiteral("\r\nB")));
    EXPECT_EQ(win.windowTitle(), QStringLiteral("Tavro : ERRORmessages"));
    // QPlainTextEdit returns its line breaks as a single LF, so the box reads differently from
    // text(), which keeps CR LF.
    EXPECT_TRUE(win.Text1()->toPlainText().endsWith(QStringLiteral("a\nB\n")));
}

TEST(frmErrorMessageTest, CloseDropsTheText)
{
    frmErrorMessage win(nullptr, nullptr);
    win.addLine(QStringLiteral("timeout"));
    win.show();
    win.cmdClose()->click();
    EXPECT_FALSE(win.isVisible());
    EXPECT_TRUE(win.text().isEmpty());
    // The window stays usable after closing and starts from an empty text.
    win.addLine(QStringLiteral("again"));
    EXPECT_EQ(win.text(), QStringLiteral("again\r\n"));
}

TEST(frmErrorMessageTest, KeepsItsPositionUnderItsKey)
{
    const QString dir = testsupport::freshDir(QStringLiteral("errorwindow"));
    RegistryStore store(QStringLiteral("tavro"), dir + QStringLiteral("/registry.ini"),
                        dir + QStringLiteral("/machine.ini"));
    // Holds a pointer to the store, so the store is declared first and outlives it.
    Windows windows(&store);
    {
        // The inner scope destroys the first window, so the second can take the position only from
        // the store.
        frmErrorMessage win(&windows, nullptr);
        win.addLine(QStringLiteral("x"));
        win.show();
        win.move(123, 77);
        win.close();
    }
    EXPECT_TRUE(store.userValue(QStringLiteral("Tavro\\ERRORMESSAGEWINDOW"), QStringLiteral("left"))
                    .has_value());
    frmErrorMessage again(&windows, nullptr);
    again.addLine(QStringLiteral("y"));
    // The position is already restored after addLine, without a show() here.
    EXPECT_EQ(again.frameGeometry().topLeft(), QPoint(123, 77));
}

TEST(frmMessageTest, TextStartsOnTheSecondLine)
{
    frmMessage msg;
    EXPECT_EQ(msg.windowTitle(), QStringLiteral("Tavro : start configuration program"));
    msg.setTitle(QStringLiteral("USB"));
    msg.setText(QStringLiteral("first"));
    msg.moreTextCrLF(QStringLiteral(" more"));
    msg.moreText(QStringLiteral("last"));
    EXPECT_EQ(msg.windowTitle(), QStringLiteral("USB"));
    // The message begins with a line break, moreTextCrLF ends its text with one and moreText adds
    // none. The label gets the same text with plain LF.
    EXPECT_EQ(msg.message(), QStringLiteral("\r\nfirst more\r\nlast"));
    EXPECT_EQ(msg.lblMessage()->text(), QStringLiteral("\nfirst more\nlast"));
    EXPECT_EQ(msg.chkOption()->text(), QStringLiteral("Don't show me this message again"));
    EXPECT_TRUE(msg.imgInfo()->isHidden());
}

TEST(frmMessageTest, DelayHoldsEscUntilItEndsThenOkReadsCloseThisWindow)
{
    frmMessage msg;
    msg.chkOption()->hide();
    msg.disableOkButton(150);
    // Starts as true, so the check after exec() also fails if the early step never ran.
    bool escClosedEarly = true;
    // Esc as soon as the window shows, and again once OK is enabled.
    WhenShown early(&msg, [&] {
        EXPECT_FALSE(msg.OKButton()->isEnabled());
        QTest::keyClick(&msg, Qt::Key_Escape);
        escClosedEarly = !msg.isVisible();
    });
    OnEvent late(msg.OKButton(), QEvent::EnabledChange, [&] {
        // EnabledChange is sent for disabling as well as enabling; only the end of the delay
        // matters here.
        if (!msg.OKButton()->isEnabled())
            return;
        EXPECT_TRUE(early.ran);
        EXPECT_EQ(msg.OKButton()->text(), QStringLiteral("close this window"));
        QTest::keyClick(&msg, Qt::Key_Escape);
    });
    QTimer::singleShot(3000, &msg, &QDialog::reject); // safety net
    EXPECT_EQ(msg.exec(), QDialog::Rejected);
    EXPECT_FALSE(escClosedEarly);
    // Esc reports nothing.
    EXPECT_FALSE(msg.optionChecked());
}

TEST(frmMessageTest, TickedOptionClosesByItselfWhenTheDelayEnds)
{
    frmMessage msg;
    msg.chkOption()->setText(QStringLiteral("Close this window automatically"));
    msg.chkOption()->setChecked(true);
    msg.disableOkButton(50);
    QTimer::singleShot(3000, &msg, &QDialog::reject); // safety net
    // The safety net would end the dialog as Rejected, so Accepted shows that the window closed
    // itself as if OK had been pressed.
    EXPECT_EQ(msg.exec(), QDialog::Accepted);
    EXPECT_TRUE(msg.optionChecked());
    EXPECT_FALSE(msg.shiftPressed());
}

TEST(frmMessageTest, OptionIsReadAtOkAlsoWhenHiddenAndKeptOverEsc)
{
    frmMessage msg;
    msg.chkOption()->setChecked(true);
    msg.chkOption()->hide();
    onNextModal([](QWidget *w) { qobject_cast<frmMessage *>(w)->OKButton()->click(); });
    msg.exec();
    EXPECT_TRUE(msg.optionChecked());

    // The box is unticked, but Esc does not read it: the true stored at the last OK remains.
    msg.chkOption()->setChecked(false);
    onNextModal([](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); });
    msg.exec();
    EXPECT_TRUE(msg.optionChecked());
}

TEST(frmMessageTest, WindowManagerCloseIsRefusedWhileOkIsHeldThenActsAsEsc)
{
    frmMessage msg;
    msg.chkOption()->hide();
    msg.chkOption()->setChecked(true);
    // windowHandle() is null until the native window exists, so the message is shown first.
    msg.show();
    msg.disableOkButton(10000);

    // The window manager's close button, and a plain close() from code.
    msg.windowHandle()->close();
    EXPECT_TRUE(msg.isVisible());
    // close() returns false when the window refuses the close event.
    EXPECT_FALSE(msg.close());
    EXPECT_TRUE(msg.isVisible());

    // The delay ends: a close now ends the window like Esc, reporting nothing.
    QMetaObject::invokeMethod(msg.TimerDelay(), "timeout");
    ASSERT_TRUE(msg.OKButton()->isEnabled());
    msg.windowHandle()->close();
    EXPECT_FALSE(msg.isVisible());
    EXPECT_EQ(msg.result(), QDialog::Rejected);
    // The option was ticked above, so false shows that this way of closing does not read it.
    EXPECT_FALSE(msg.optionChecked());
}

TEST(frmMessageTest, NoDelayOrANegativeOneFreesOkAtTheNextTurn)
{
    // Covers zero, a small negative and the lowest qint16. In each case OK is disabled right after
    // the call and is freed only once events run.
    for (const qint16 ms : {qint16(0), qint16(-5), qint16(-32768)}) {
        frmMessage msg;
        msg.disableOkButton(ms);
        EXPECT_FALSE(msg.OKButton()->isEnabled()) << ms;
        EXPECT_EQ(waitUntil([&] { return msg.OKButton()->isEnabled(); }, 2000),
                  WaitResult::Satisfied)
            << ms;
        EXPECT_EQ(msg.OKButton()->text(), QStringLiteral("close this window"));
    }
}

TEST(clsWaitCursorTest, ShowsTheHourglassWhileItLives)
{
    {
        // The inner scope matters: the destructor takes the hourglass away, and overrideCursor()
        // is null when no override is left.
        clsWaitCursor wait;
        wait.Show();
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // Released without Show: the default pointer.
    QGuiApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
    {
        // Its destructor removes even an override cursor that it did not set.
        clsWaitCursor unused;
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
