/*
 * Checks that a line given to the main window's logData reaches the automatic log file and, while
 * the HTTP window is open, that window's page text as well. The fixture builds the application,
 * the main window and the log hooks but runs no start sequence, so a test calls the hooks it needs
 * itself, applyAutoLog before the first line. A frame sent on the bus goes into the same file once
 * its log flag is set.
 */
#include "LoggingStartHooks.h"
#include "DeliveredWait.h"
#include "MDIForm1.h"
#include "MainCommands.h"
#include "MainMenuBar.h"
#include "TavroApp.h"
#include "TestSupport.h"
#include "frmHttp.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QTcpSocket>

namespace {

class LoggingStartHooksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = testsupport::freshDir(QStringLiteral("logging-hooks"));
        app.debugOutput = modDebugOutput(QStringLiteral("Tavro"), [](const QByteArray &) {});
        app.iniFile.setFilename(QDir(folder).filePath(QStringLiteral("tavro.ini")));
        app.autoLog.autoLogFile = QDir(folder).filePath(QStringLiteral("TavroLog.txt"));
        // Without time stamps the file's content is fully known, so the tests can compare it byte
        // for byte.
        app.autoLog.options.LogFlags = AutoLogOptions::NoStamp;
    }

    QByteArray logFile() const
    {
        QFile f(app.autoLog.autoLogFile);
        // A file that cannot be opened gives a marker text, so it cannot pass for an empty log.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // Each member is declared after what it uses and so destroyed before it: the presenter in app
    // fills boxes, and window and hooks are built on app.
    QString folder;
    QStringList boxes;
    TavroApp app{CommandLine(QStringLiteral("-nologo")), QStringLiteral("1.2.0.7"),
                 [this](const QString &text, const QString &, int) {
                     boxes << text;
                     return MsgBox::Ok;
                 }};
    MDIForm1 window{app};
    LoggingStartHooks hooks{app, window};
};

TEST_F(LoggingStartHooksTest, LogDataWritesTheAutoLogAndFeedsTheHttpWindow)
{
    window.show();
    app.settings.http.server = true;
    app.settings.http.httpPort = 0; // any free port
    hooks.applyAutoLog();
    hooks.showHttpWindow();
    frmHttp *http = hooks.logServices().httpWindow();
    ASSERT_NE(http, nullptr);
    EXPECT_EQ(http->server().localAddressText(), QStringLiteral("127.0.0.1"));

    window.logData(QStringLiteral("E0040100 [ISO]"), true);
    EXPECT_EQ(logFile(), QByteArray("E0040100 [ISO]\r\n"));
    EXPECT_TRUE(http->getDataString(false).endsWith(QStringLiteral(",E0040100 [ISO]<br>\r\n")));

    // A sent frame of the main bus reaches the log through the bus control.
    app.autoLog.options.LogFlags = AutoLogOptions::NoStamp | AutoLogOptions::LogSentFrames;
    app.autoLog.options.ByteDelimiter = QStringLiteral(" ");
    KelvoComm &dc = app.connection.dc();
    dc.setTxDST(0x21);
    dc.setTxCMD(0x02);
    ASSERT_TRUE(dc.sendMessageBuffer(true));
    // With a space between the bytes, destination 21 and command 02 stand as the fourth and sixth
    // byte.
    EXPECT_TRUE(logFile().endsWith("FF FF FD 21 11 02 18 0A FE\r\n"));

    // Shutdown closes the window without asking; later lines are dropped.
    app.settings.http.server = false;
    hooks.httpServerOff();
    EXPECT_TRUE(testsupport::DeliveredWait::until(
        [&] { return hooks.logServices().httpWindow() == nullptr; }));
    EXPECT_TRUE(boxes.isEmpty());
    window.logData(QStringLiteral("later"), true);
}

TEST_F(LoggingStartHooksTest, FileMenuHasTheLogEntries)
{
    // Nothing was loaded or shown here, so building the window and the hooks must be enough to
    // give each entry its command.
    for (const char *name :
         {"mnuLoadLogfile", "mnuNewLogfile", "mnuLaunchLogfile", "mnuLogOptions"}) {
        EXPECT_NE(window.commands().menus().action(QString::fromLatin1(name)), nullptr) << name;
        EXPECT_TRUE(window.commands().commands.available(QString::fromLatin1(name))) << name;
    }
    // One entry each: the log adds no second set of items.
    EXPECT_EQ(window.findChildren<QAction *>(QStringLiteral("mnuLogOptions")).size(), 1);
}

TEST_F(LoggingStartHooksTest, HiddenMainWindowStillWritesItsLines)
{
    hooks.applyAutoLog();
    window.logData(QStringLiteral("dropped"), true);
    EXPECT_EQ(logFile(), QByteArray("dropped\r\n"));
    EXPECT_EQ(app.autoLog.autoLogNewLines, 1);
}

} // namespace
