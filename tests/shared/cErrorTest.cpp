/*
 * Checks how error messages are put together, shown and logged, and which answer a message box
 * gives when nobody can click. The presenter is a callback that records its arguments and returns
 * a chosen answer, so no window is needed.
 */
#include "cError.h"
#include "ErrorText.h"

#include <QCoreApplication>
#include <QGuiApplication>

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
    // The presenter reads this at each call, so the test can change the answer between two boxes.
    int answer = MsgBox::Yes;
    cError err([&](const QString &text, const QString &title, int style) {
        shown = {text, title, style};
        return answer;
    });
    EXPECT_EQ(err.buttons(), 48);

    err.setErrnum(53);
    EXPECT_EQ(err.text(),
              "Der folgende Fehler ist aufgetreten :\r\nError 53 (File not found)\r\n\r\n");

    // Starts the text over, so nothing of error 53 is left in the next result.
    err.init();
    err.append("Load");
    err.appendline("this?");
    err.setErrnum(70);
    // Adds one line break to the two that already end the error block, hence three at the end.
    err.newline(1);
    EXPECT_EQ(err.text(), "Load\r\nthis?\r\n\r\nDer folgende Fehler ist aufgetreten :\r\n"
                          "Error 70 (Permission denied)\r\n\r\n\r\n");

    err.setButtons(MsgBox::YesNo | MsgBox::Question);
    err.setTitle("first");
    EXPECT_EQ(err.Show(), MsgBox::Yes);
    EXPECT_EQ(shown.title, "first");
    // 36 is the sum of the yes/no buttons, 4, and the question icon, 32.
    EXPECT_EQ(shown.style, 36);

    answer = MsgBox::No;
    // A title given here replaces the one set before, and the presenter's answer is handed back.
    EXPECT_EQ(err.Show("second"), MsgBox::No);
    EXPECT_EQ(shown.title, "second");
    EXPECT_EQ(shown.text, err.text()); // the text stays for a second Show
}

TEST(cError, LogErrText)
{
    EXPECT_EQ(cError::logErrText(53), "Error 53 (File not found)");
    EXPECT_EQ(cError::logErrText(53, "openLog", "modLog"),
              "Error 53 (File not found) in procedure openLog of module modLog");
    // An empty procedure name drops its whole phrase, not just the name.
    EXPECT_EQ(cError::logErrText(9999, "", "modLog"),
              "Error 9999 (Application-defined or object-defined error) of module modLog");
}

TEST(MsgBox, TheCoreDefaultTracesAndAnswersTheDefaultButton)
{
    struct Case
    {
        int style;
        int expected;
    };
    const Case cases[] = {
        {MsgBox::OkOnly | MsgBox::Critical, MsgBox::Ok},
        {MsgBox::YesNo | MsgBox::Question | MsgBox::DefaultButton2, MsgBox::No},
        {MsgBox::AbortRetryIgnore | MsgBox::DefaultButton3, MsgBox::Ignore},
        {MsgBox::RetryCancel | MsgBox::DefaultButton3, MsgBox::Retry}, // no third button
        {MsgBox::YesNoCancel, MsgBox::Yes},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MsgBox::defaultPresenter()("text", "title", c.style), c.expected) << c.style;
    // The order matters, since the default button is picked by its position.
    EXPECT_EQ(MsgBox::buttonCodes(MsgBox::YesNoCancel),
              (std::vector<int>{MsgBox::Yes, MsgBox::No, MsgBox::Cancel}));
}

// The shared core is headless as a build fact: this binary links no QtWidgets
// and runs on a plain QCoreApplication, no display needed.
TEST(HeadlessCore, RunsWithoutAGuiApplication)
{
    // Must hold first: casting a null instance also gives null, and the next check would pass
    // without proving anything.
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    EXPECT_EQ(qobject_cast<QGuiApplication *>(QCoreApplication::instance()), nullptr);
}
