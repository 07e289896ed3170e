#include "modShellWait.h"

#include "ChildProcesses.h"
#include "DeliveredWait.h"
#include "ShowHideLog.h"
#include "TestSupport.h"
#include "WaitUntil.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// A clock that moves a little at each reading, and by IdleStepMs when a
// wait has nothing left to do, so that a wait of seconds passes in a few
// steps and what happens at a time within it (a stop) is seen there.
class IdleSteppingClock : public WaitClock
{
public:
    static constexpr qint64 IdleStepMs = 100;

    qint64 nowMs() const override { return ++m_now; }
    bool passIdleTime(qint64 deadlineMs) const override
    {
        if (deadlineMs < 0)
            return false;
        m_now = std::min(deadlineMs, m_now + IdleStepMs);
        return true;
    }
    qint64 peek() const { return m_now; }

private:
    mutable qint64 m_now = 0;
};

struct ShellRun
{
    QMainWindow main;
    bool visibleSetting = false;
    int cleared = 0;
    bool stopping = false;
    QStringList boxes;
    // Whether the main window showed as the program-ended hook ran, and
    // whether its windows had been cleared, once a run; with stopWhenEnded a
    // stop begins there, and `whenEnded` runs there; `whenCleared` runs as
    // the windows are cleared.
    QStringList endings;
    bool stopWhenEnded = false;
    std::function<void()> whenEnded;
    std::function<void()> whenCleared;
    // Runs as the way back gives its account, right before its last step.
    std::function<void()> whenAccounted;
    // The window manager's word on a window; none: no manager to ask.
    std::function<std::optional<bool>(QWidget *)> heldByManager = [](QWidget *) {
        return std::optional<bool>();
    };
    IdleSteppingClock clock;
    modShellWait shell{&main,
                       {[this] { return visibleSetting; },
                        [this] {
                            ++cleared;
                            if (whenCleared)
                                whenCleared();
                        },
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
                        },
                        &clock, [this](QWidget *w) { return heldByManager(w); },
                        [this](const QString &text) {
                            accounts << text;
                            if (whenAccounted)
                                whenAccounted();
                        }}};
    // The way back's account of itself.
    QStringList accounts;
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
        // program came back, with the main window visible.
        EXPECT_EQ(run.endings,
                  QStringList{QString::fromLatin1(visible ? "shown" : "shown cleared")});
    }
}

// A stop that begins on the way back, as the windows are cleared: none of
// our windows comes back, and what the program closed is not reopened.
TEST(modShellWait, AStopOnTheWayBackKeepsOurWindowsAway)
{
    ShellRun run;
    run.whenCleared = [&] { run.stopping = true; };
    ShowHideLog shown(&run.main);
    EXPECT_TRUE(run.shell.shellAndWait(QStringLiteral("true"), 0));
    EXPECT_TRUE(run.endings.isEmpty());
    EXPECT_EQ(shown.events, QStringList{QStringLiteral("hide")});
    EXPECT_FALSE(run.main.isVisible());
}

// The caller's reopen shows a modal window that closes itself a moment later
// (a TCP connection's progress), and the window manager forgot the hidden
// main window's maximised state, said so before the window shows again or
// not yet: the main window is back, maximised again, as the caller reopens
// (the replies to the reopen are handled only while it shows), it maps at
// its normal geometry (a manager gives a window the size it mapped with
// back when it is made normal), the way back asks for its activation once
// the progress window has gone, and it keeps the normal geometry it had.
// What the way back asks is judged by its own account, given right before
// it asks: the platform's activations arrive as events, and this one
// activates a window as it shows.
TEST(modShellWait, TheMainWindowIsBackForTheReopenAndActivatedOnceItsWindowsHaveGone)
{
    const struct
    {
        const char *row;
        Qt::WindowState state;
        bool forgottenBeforeShown;
    } rows[] = {
        {"maximised, the manager's word in before it shows", Qt::WindowMaximized, true},
        {"maximised, the manager's word not in yet", Qt::WindowMaximized, false},
        {"normal", Qt::WindowNoState, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.row);
        const bool maximised = row.state == Qt::WindowMaximized;
        ShellRun run;
        // Placed with its title bar on the screen, which restoring a saved
        // geometry keeps so.
        run.main.setGeometry(QRect(100, 100, 400, 300));
        run.main.setWindowState(row.state);
        const QRect normalBefore = run.main.normalGeometry();
        QDialog progress;
        QString atReopen;
        if (row.forgottenBeforeShown)
            run.whenCleared = [&] { run.main.setWindowState(Qt::WindowNoState); };
        run.whenEnded = [&] {
            atReopen = QString::fromLatin1(run.main.isVisible() ? "shown" : "hidden") +
                       QString::fromLatin1(run.main.isMaximized() ? " maximised" : "");
            progress.setWindowModality(Qt::ApplicationModal);
            progress.show();
            QTimer::singleShot(0, &progress, &QDialog::accept);
        };
        QString atAccount;
        run.whenAccounted = [&] {
            atAccount =
                QString::fromLatin1(progress.isVisible() ? "progress shown" : "progress gone");
        };
        // The geometry the window system is given as the window maps.
        std::optional<QRect> mappedWith;
        const ShowHideLog showing(&run.main, [&](const QString &what) {
            if (what == QLatin1String("show"))
                mappedWith = run.main.geometry();
        });
        EXPECT_TRUE(run.shell.shellAndWait(QStringLiteral("true"), 0));
        EXPECT_EQ(atReopen,
                  maximised ? QStringLiteral("shown maximised") : QStringLiteral("shown"));
        EXPECT_EQ(mappedWith, std::optional<QRect>(normalBefore));
        ASSERT_EQ(run.accounts.size(), 1);
        EXPECT_TRUE(run.accounts.first().contains(QStringLiteral("the main window activated")))
            << run.accounts.first().toStdString();
        EXPECT_EQ(atAccount, QStringLiteral("progress gone"));
        // (The activation arrives as an event.)
        EXPECT_TRUE(testsupport::DeliveredWait::until([&] {
            return QApplication::activeWindow() == &run.main;
        })) << "the main window was not activated";
        EXPECT_EQ(run.main.isMaximized(), maximised);
        EXPECT_EQ(run.main.normalGeometry(), normalBefore);
        // Its widgets fill the window the window system shows.
        ASSERT_NE(run.main.windowHandle(), nullptr);
        EXPECT_EQ(run.main.size(), run.main.windowHandle()->size());
    }
}

// A window manager that never says it has let our hidden windows go (nor
// that it has taken them back): the way back waits for it once, whatever the
// number of windows, and a stop ends that wait at once. Judged on the
// program's clock.
TEST(modShellWait, TheWaitForTheWindowManagerHasOneBoundForAllWindowsAndAStopEndsIt)
{
    for (const int tools : {0, 1, 3}) {
        for (const bool stop : {false, true}) {
            SCOPED_TRACE(QStringLiteral("never lets go, %1 tool windows%2")
                             .arg(tools)
                             .arg(stop ? QStringLiteral(", a stop") : QString())
                             .toStdString());
            constexpr qint64 StopAfterMs = 300;
            // A few steps of the clock's: the checks around the wait.
            constexpr qint64 SlackMs = 500;
            ShellRun run;
            std::vector<std::unique_ptr<QWidget>> windows;
            for (int i = 0; i < tools; ++i) {
                windows.push_back(std::make_unique<QWidget>(&run.main, Qt::Tool));
                windows.back()->show();
            }
            qint64 clearedAt = -1;
            qint64 backAt = -1;
            run.whenCleared = [&] { clearedAt = run.clock.peek(); };
            run.whenEnded = [&] { backAt = run.clock.peek(); };
            run.heldByManager = [&](QWidget *) {
                if (stop && clearedAt >= 0 && run.clock.peek() - clearedAt >= StopAfterMs)
                    run.stopping = true;
                return std::optional<bool>(true);
            };
            EXPECT_TRUE(run.shell.shellAndWait(QStringLiteral("true"), 0));
            ASSERT_GE(clearedAt, 0);
            const qint64 endedAt = run.clock.peek();
            if (stop) {
                EXPECT_LT(endedAt - clearedAt, StopAfterMs + SlackMs);
                EXPECT_EQ(backAt, -1) << "the windows came back after the stop";
                EXPECT_FALSE(run.main.isVisible());
            } else {
                ASSERT_GE(backAt, 0);
                EXPECT_GE(backAt - clearedAt, modShellWait::WindowManagerBoundMs);
                EXPECT_LT(backAt - clearedAt, modShellWait::WindowManagerBoundMs + SlackMs);
                EXPECT_TRUE(run.main.isVisible());
                for (const auto &w : windows)
                    EXPECT_TRUE(w->isVisible());
            }
        }
    }
}

// The same for the wait before the main window's activation: a window
// manager that lets our windows go at once but never says it has taken them
// back is waited for once, and a stop ends that wait at once, with no
// activation after it.
TEST(modShellWait, TheWaitForTheWindowsToBeTakenBackHasOneBoundAndAStopEndsIt)
{
    for (const int tools : {0, 3}) {
        for (const bool stop : {false, true}) {
            SCOPED_TRACE(QStringLiteral("never takes back, %1 tool windows%2")
                             .arg(tools)
                             .arg(stop ? QStringLiteral(", a stop") : QString())
                             .toStdString());
            constexpr qint64 StopAfterMs = 300;
            constexpr qint64 SlackMs = 500;
            ShellRun run;
            std::vector<std::unique_ptr<QWidget>> windows;
            for (int i = 0; i < tools; ++i) {
                windows.push_back(std::make_unique<QWidget>(&run.main, Qt::Tool));
                windows.back()->show();
            }
            qint64 backAt = -1;
            run.whenEnded = [&] { backAt = run.clock.peek(); };
            // Let go while hidden; never taken back once shown.
            run.heldByManager = [&](QWidget *) {
                if (stop && backAt >= 0 && run.clock.peek() - backAt >= StopAfterMs)
                    run.stopping = true;
                return std::optional<bool>(false);
            };
            EXPECT_TRUE(run.shell.shellAndWait(QStringLiteral("true"), 0));
            ASSERT_GE(backAt, 0);
            const qint64 waited = run.clock.peek() - backAt;
            if (stop) {
                EXPECT_LT(waited, StopAfterMs + SlackMs);
                EXPECT_TRUE(run.accounts.isEmpty()) << "the way back went on after the stop";
            } else {
                EXPECT_GE(waited, modShellWait::WindowManagerBoundMs);
                EXPECT_LT(waited, modShellWait::WindowManagerBoundMs + SlackMs);
                ASSERT_EQ(run.accounts.size(), 1);
                EXPECT_TRUE(
                    run.accounts.first().contains(QStringLiteral("the main window activated")))
                    << run.accounts.first().toStdString();
            }
        }
    }
}

// Where the keyboard is as the way back ends decides its last step: on
// nobody, on the main window or on a window the way back brought back, the
// main window is activated; on a window the operator opened meanwhile (by a
// key once the reader's items came on: as the caller reopens, or while the
// way back waits for the window manager), that window keeps it.
TEST(modShellWait, TheLastActivationLeavesTheKeyboardOnAWindowTheOperatorOpenedMeanwhile)
{
    enum class Keyboard {
        OnMain,
        OnABroughtBackTool,
        OnAWindowOpenedDuringTheReopen,
        OnAWindowOpenedSince
    };
    for (const Keyboard keyboard :
         {Keyboard::OnMain, Keyboard::OnABroughtBackTool, Keyboard::OnAWindowOpenedDuringTheReopen,
          Keyboard::OnAWindowOpenedSince}) {
        SCOPED_TRACE(int(keyboard));
        ShellRun run;
        QWidget tool(&run.main, Qt::Tool);
        tool.show();
        std::unique_ptr<QDialog> opened;
        // As a key opens it: shown, and asking for the keyboard.
        const auto openReadWindow = [&] {
            opened = std::make_unique<QDialog>(&run.main);
            opened->setWindowTitle(QStringLiteral("READ Command"));
            opened->show();
            opened->activateWindow();
        };
        if (keyboard == Keyboard::OnAWindowOpenedDuringTheReopen)
            run.whenEnded = openReadWindow;
        // The window manager takes our windows back at the second look: in
        // between, the keyboard goes where the row says.
        int looks = 0;
        run.heldByManager = [&](QWidget *w) {
            if (!w->isVisible())
                return std::optional<bool>(false);
            if (looks++ == 0) {
                switch (keyboard) {
                case Keyboard::OnMain:
                    run.main.activateWindow();
                    break;
                case Keyboard::OnABroughtBackTool:
                    tool.activateWindow();
                    break;
                case Keyboard::OnAWindowOpenedDuringTheReopen:
                    break;
                case Keyboard::OnAWindowOpenedSince:
                    openReadWindow();
                    break;
                }
                return std::optional<bool>(false);
            }
            return std::optional<bool>(true);
        };
        EXPECT_TRUE(run.shell.shellAndWait(QStringLiteral("true"), 0));
        const bool operatorWentOn = keyboard == Keyboard::OnAWindowOpenedDuringTheReopen ||
                                    keyboard == Keyboard::OnAWindowOpenedSince;
        QWidget *const expected = operatorWentOn ? static_cast<QWidget *>(opened.get()) : &run.main;
        ASSERT_NE(expected, nullptr);
        ASSERT_EQ(run.accounts.size(), 1);
        EXPECT_EQ(run.accounts.first().contains(QStringLiteral("the main window activated")),
                  !operatorWentOn)
            << run.accounts.first().toStdString();
        // (Activations arrive as events.)
        testsupport::DeliveredWait::until([&] { return QApplication::activeWindow() == expected; });
        // Whatever else was still on its way has come.
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), expected)
            << (QApplication::activeWindow()
                    ? QApplication::activeWindow()->windowTitle().toStdString()
                    : std::string("nobody"));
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
