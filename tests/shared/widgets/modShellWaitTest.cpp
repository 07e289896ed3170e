#include "modShellWait.h"

#include "ChildProcesses.h"
#include "ShowHideLog.h"
#include "TestSupport.h"

#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct ShellRun
{
    QMainWindow main;
    bool visibleSetting = false;
    int cleared = 0;
    bool stopping = false;
    QStringList boxes;
    // Whether the main window showed as the program-ended hook ran, and
    // whether its windows had been cleared, once a run; with stopWhenEnded a
    // stop begins there, and `whenEnded` runs there.
    QStringList endings;
    bool stopWhenEnded = false;
    std::function<void()> whenEnded;
    modShellWait shell{&main,
                       {[this] { return visibleSetting; }, [this] { ++cleared; },
                        [this](const QString &text, const QString &title, int) {
                            boxes << title + "|" + text;
                            return MsgBox::Ok;
                        },
                        [this] { return stopping; },
                        [this] {
                            endings << QString::fromLatin1(main.isVisible() ? "shown" : "hidden") +
                                           QString::fromLatin1(cleared ? " cleared" : "");
                            stopping = stopWhenEnded;
                            if (whenEnded)
                                whenEnded();
                        }}};
    ShellRun() { main.show(); }
};

// The state letter of a process ("S" sleeping, "Z" ended and not collected).
QByteArray processState(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1);
}

} // namespace

TEST(modShellWait, EventsRunWhileTheChildRunsAndTheMainWindowHides)
{
    const QString fifo = testsupport::freshDir(QStringLiteral("shellwait")) + "/release";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const bool visible : {false, true}) {
        ShellRun run;
        run.visibleSetting = visible;
        // The child blocks on the pipe until the parent's timer has run five
        // times: the wait ends early only if the parent's events ran
        // meanwhile (else the child gives up after ten seconds).
        int ticks = 0;
        bool released = false;
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (++ticks < 5 || released)
                return;
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (fd < 0)
                return; // the child has not opened its end yet
            released = ::write(fd, "\n", 1) == 1;
            ::close(fd);
        });
        timer.start();
        ShowHideLog shown(&run.main);

        EXPECT_TRUE(run.shell.shellAndWait(
            QStringLiteral("timeout 10 sh -c \"read x < '%1'\"").arg(fifo), 0));
        EXPECT_TRUE(released) << "the parent's timer stood still";
        EXPECT_EQ(shown.events,
                  visible ? QStringList()
                          : (QStringList{QStringLiteral("hide"), QStringLiteral("show")}));
        EXPECT_EQ(run.cleared, visible ? 0 : 1);
        EXPECT_TRUE(run.main.isVisible());
        EXPECT_TRUE(run.boxes.isEmpty());
        // The windows were cleared before what the caller closed for the
        // program came back, and that came back before the main window did.
        EXPECT_EQ(run.endings,
                  QStringList{QString::fromLatin1(visible ? "shown" : "hidden cleared")});
    }
}

// A stop that begins while the caller brings back what it closed for the
// program (the windows were cleared before): none of our windows comes back.
TEST(modShellWait, AStopWhileTheCallerRestoresKeepsOurWindowsAway)
{
    ShellRun run;
    run.stopWhenEnded = true;
    ShowHideLog shown(&run.main);
    EXPECT_TRUE(run.shell.shellAndWait(QStringLiteral("true"), 0));
    EXPECT_EQ(run.endings, QStringList{QStringLiteral("hidden cleared")});
    EXPECT_EQ(shown.events, QStringList{QStringLiteral("hide")});
    EXPECT_FALSE(run.main.isVisible());
}

// The caller's reopen shows a modal window that closes itself a moment later
// (a TCP connection's progress), and the window manager forgot the hidden
// main window's maximised state: the main window comes back once that window
// has gone, maximised, and is activated then.
TEST(modShellWait, TheMainWindowComesBackAsItWasAfterTheReopensWindowsHaveGone)
{
    for (const Qt::WindowState state : {Qt::WindowMaximized, Qt::WindowNoState}) {
        SCOPED_TRACE(int(state));
        ShellRun run;
        run.main.setWindowState(state);
        QDialog progress;
        run.whenEnded = [&] {
            run.main.setWindowState(Qt::WindowNoState);
            progress.setWindowModality(Qt::ApplicationModal);
            progress.show();
            QTimer::singleShot(0, &progress, &QDialog::accept);
        };
        // Looked at as the show event arrives.
        QStringList atShow;
        ShowHideLog shows(&run.main, [&](const QString &event) {
            if (event == QStringLiteral("show"))
                atShow << QString::fromLatin1(progress.isVisible() ? "progress shown"
                                                                   : "progress gone");
        });
        EXPECT_TRUE(run.shell.shellAndWait(QStringLiteral("true"), 0));
        EXPECT_EQ(atShow, QStringList{QStringLiteral("progress gone")});
        EXPECT_EQ(run.main.windowState() & Qt::WindowMaximized, state & Qt::WindowMaximized);
        EXPECT_TRUE(run.main.isVisible());
    }
}

TEST(modShellWait, FailureToStartShowsTheCommandLine)
{
    ShellRun run;
    EXPECT_FALSE(run.shell.shellAndWait("/nonexistent/program -autostart", 0));
    EXPECT_EQ(run.boxes, QStringList{"Tavro|Execution failed : /nonexistent/program -autostart"});
    EXPECT_TRUE(run.main.isVisible());
    EXPECT_EQ(run.cleared, 0);
    EXPECT_FALSE(run.shell.shellAndWait("", 0));
    EXPECT_TRUE(run.endings.isEmpty());
}

TEST(modShellWait, HandsOnShowCodeAndArgumentsWithoutAShell)
{
    EXPECT_EQ(modShellWait::startupShowCode(-1, false), 1);
    EXPECT_EQ(modShellWait::startupShowCode(0, false), 0);
    EXPECT_EQ(modShellWait::startupShowCode(1, true), modShellWait::ShowMaximized);

    const QString dir = testsupport::freshDir("shellwait");
    const QString script = dir + "/child.sh";
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nprintf '%s|%s|%s' \"$TAVRO_STARTUP_SHOW\" \"$2\" \"$3\" > \"$1\"\n");
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    ShellRun run;
    const QString out = dir + "/out.txt";
    // Shell syntax in an argument stays text.
    ASSERT_TRUE(run.shell.shellAndWait(
        QString("\"%1\" \"%2\" \"a b;$(touch %3/x)\" -1").arg(script, out, dir), -1));
    QFile result(out);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(result.readAll(), QByteArray("1|a b;$(touch ") + dir.toUtf8() + "/x)|-1");
    EXPECT_FALSE(QFile::exists(dir + "/x"));
}

TEST(modShellWait, ProgramInAFolderWithBlanksStartsWithItsArguments)
{
    const QString dir = testsupport::freshDir("shellwait blanks") + "/my tools";
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString script = dir + "/child.sh";
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nprintf '%s|%s' \"$2\" \"$3\" > \"$1\"\n");
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    ShellRun run;
    const QString out = dir + "/out.txt";
    ASSERT_TRUE(run.shell.shellAndWait(script, {out, "/c3F@COM3", "-autostart"},
                                       script + " " + out + " /c3F@COM3 -autostart", 0));
    QFile result(out);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(result.readAll(), QByteArray("/c3F@COM3|-autostart"));
    EXPECT_TRUE(run.boxes.isEmpty());

    // A failure shows the text as built.
    EXPECT_FALSE(run.shell.shellAndWait(dir + "/missing", {"-x"}, dir + "/missing -x", 0));
    EXPECT_EQ(run.boxes, QStringList{"Tavro|Execution failed : " + dir + "/missing -x"});
}

// The program stops (its stop signal, its main window's close) while the
// started program runs: the wait ends at once, nothing of ours comes back on
// screen, and the started program is left running with nothing of ours open
// in it and the stop signals ours blocks in their default state.
TEST(modShellWait, AStopEndsTheWaitAndLeavesTheProgramRunning)
{
    ShellRun run;
    ShowHideLog shown(&run.main);
    // The stop comes once the program has started: when the main window
    // hides for it.
    OnEvent stop(&run.main, QEvent::Hide, [&] { run.stopping = true; });
    // As in the program, a thread of its own takes the stop signals.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigset_t old;
    pthread_sigmask(SIG_BLOCK, &stopSignals, &old);
    // Open without close-on-exec: not handed on all the same.
    const QString heldFile = testsupport::freshDir(QStringLiteral("shellwait stop")) + "/held";
    const int held = ::open(QFile::encodeName(heldFile).constData(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(held, 0);
    // The guard only ends a program the test failed to end.
    const testsupport::NewChildrenGuard guard;
    EXPECT_TRUE(run.shell.shellAndWait(QStringLiteral("sleep"), {QStringLiteral("600")},
                                       QStringLiteral("sleep 600"), 0));
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    ::close(held);
    const QList<pid_t> started = guard.newChildren();
    ASSERT_EQ(started.size(), 1) << "the program is not a child of ours";
    const pid_t program = started.front();
    EXPECT_NE(processState(program), QByteArray("Z")) << "the program has ended";
    // (The program's loader may hold a library open for a moment.)
    const QString fds = QStringLiteral("/proc/%1/fd/").arg(program);
    EXPECT_EQ(QFileInfo(fds + "0").symLinkTarget(), QStringLiteral("/dev/null"));
    for (const QString &fd : QDir(fds).entryList(QDir::NoDotAndDotDot | QDir::AllEntries))
        EXPECT_NE(QFileInfo(fds + fd).symLinkTarget().toStdString(), heldFile.toStdString());
    EXPECT_EQ(shown.events, QStringList{QStringLiteral("hide")});
    EXPECT_FALSE(run.main.isVisible());
    EXPECT_EQ(run.cleared, 0);
    EXPECT_TRUE(run.boxes.isEmpty());
    EXPECT_TRUE(run.endings.isEmpty());

    // It ends on a stop signal as a program does.
    ::kill(program, SIGTERM);
    int status = 0;
    ASSERT_TRUE(testsupport::waitForChildEnd(program, &status)) << "the program did not end";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
}
