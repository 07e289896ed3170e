#include "modShellWait.h"

#include "ProgramTitle.h"
#include "StartupPlacement.h"
#include "WaitUntil.h"
#include "Windows.h"
#include "X11Properties.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// A started program, our child until it ends. Unlike a QProcess, which kills
// its program when it goes, it can be let go with the program still running.
class StartedProgram
{
public:
    StartedProgram() = default;
    StartedProgram(const StartedProgram &) = delete;
    StartedProgram &operator=(const StartedProgram &) = delete;

    // False when the program cannot be started (not found, not a program).
    // A name without a folder is looked for on the PATH, as QProcess does.
    bool start(const QString &program, const QStringList &arguments,
               const QProcessEnvironment &environment)
    {
        if (program.isEmpty())
            return false;
        const QString path =
            program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
        if (path.isEmpty())
            return false;
        std::vector<QByteArray> texts{QFile::encodeName(path)};
        for (const QString &a : arguments)
            texts.push_back(a.toLocal8Bit());
        const std::size_t argumentCount = texts.size();
        for (const QString &e : environment.toStringList())
            texts.push_back(e.toLocal8Bit());
        std::vector<char *> argv;
        std::vector<char *> envp;
        for (std::size_t i = 0; i < texts.size(); ++i)
            (i < argumentCount ? argv : envp).push_back(texts[i].data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);

        // Every step must hold: a program started without one of them would
        // inherit our descriptors or our blocked signals.
        posix_spawn_file_actions_t actions;
        if (posix_spawn_file_actions_init(&actions) != 0)
            return false;
        posix_spawnattr_t attributes;
        if (posix_spawnattr_init(&attributes) != 0) {
            posix_spawn_file_actions_destroy(&actions);
            return false;
        }
        // The stop signals are blocked in every thread of ours (a thread of
        // their own takes them); the program gets them as a program does.
        sigset_t none;
        sigemptyset(&none);
        sigset_t all;
        sigfillset(&all);
        pid_t pid = -1;
        const bool prepared =
            posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) ==
                0 &&
            // Our ports and sockets stay ours: the program may outlive us.
            posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1) == 0 &&
            posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
            posix_spawnattr_setsigdefault(&attributes, &all) == 0 &&
            posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) ==
                0;
        const bool started = prepared && posix_spawn(&pid, argv.front(), &actions, &attributes,
                                                     argv.data(), envp.data()) == 0;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        if (!started)
            return false;
        m_pid = pid;
        return true;
    }

    // Whether it has ended (it is collected then).
    bool ended()
    {
        if (m_pid <= 0)
            return true;
        int status = 0;
        const pid_t got = ::waitpid(m_pid, &status, WNOHANG);
        if (got == m_pid || (got < 0 && errno == ECHILD))
            m_pid = -1;
        return m_pid <= 0;
    }

    // Going away does not end the program: once we are gone, the system
    // adopts it.
    ~StartedProgram() = default;

private:
    pid_t m_pid = -1;
};

// The window states a window shows again with.
constexpr Qt::WindowStates KeptStates =
    Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized;

// What the X11 window manager says of a window of ours: WM_STATE (ICCCM),
// normal or iconic while it holds the window, withdrawn or removed once it
// has let the window go; none where no manager runs or there is no X11
// display to ask (`managerRuns`: whether one runs on the display).
std::optional<bool> heldByX11Manager(QWidget *w, std::optional<bool> managerRuns)
{
    if (!w->windowHandle() || !managerRuns.value_or(false))
        return std::nullopt;
    const std::optional<x11props::WmState> state = x11props::wmState(w->winId());
    return state && *state != x11props::WmState::Withdrawn;
}

// The top-level windows that show as the program's windows: not a menu, a
// tool tip or a splash.
bool programWindow(const QWidget *w)
{
    const Qt::WindowType type = w->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen;
}

// The shown modal windows.
QList<QWidget *> shownModalWindows()
{
    QList<QWidget *> shown;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isModal())
            shown << w;
    return shown;
}

} // namespace

modShellWait::HiddenWindow modShellWait::HiddenWindow::of(QWidget *w)
{
    return {w, w->windowState(), w->saveGeometry(), w->geometry()};
}

void modShellWait::HiddenWindow::showAsItWas() const
{
    if (!window)
        return;
    const Qt::WindowStates was = state & KeptStates;
    const bool minimised = was & Qt::WindowMinimized;
    if (!minimised && (window->windowState() & KeptStates) != was) {
        // A manager that forgot the state may have told the window: it is
        // asked for again, with the size it has when it is made normal.
        window->restoreGeometry(geometry);
        // It shows at the size it had, which the manager gives it again:
        // asked for at its normal size, it could keep drawing at that size
        // inside a frame the manager maximises. A platform that takes the
        // new size for the end of the state is told the state again, on
        // the native window, so the normal geometry stays the saved one.
        if ((was & (Qt::WindowMaximized | Qt::WindowFullScreen)) && window->windowHandle()) {
            window->setGeometry(shownGeometry);
            if ((window->windowState() & KeptStates) != was)
                window->windowHandle()->setWindowStates((window->windowState() & ~KeptStates) |
                                                        was);
        }
    }
    // A minimised window was not on the screen: it comes back on the task
    // bar only.
    Windows::showWithoutActivating(window, minimised);
}

modShellWait::modShellWait(QWidget *mainWindow, Hooks hooks)
    : m_mainWindow(mainWindow)
    , m_hooks(std::move(hooks))
{}

int modShellWait::startupShowCode(int showCode, bool mainWindowMaximised)
{
    return mainWindowMaximised ? ShowMaximized : std::abs(showCode);
}

QProcessEnvironment modShellWait::startupEnvironment(const QRect &geometry, int showCode)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    startupplacement::write(env, geometry, showCode);
    return env;
}

bool modShellWait::shellAndWait(const QString &commandLine, qint16 showCode)
{
    const QStringList parts = QProcess::splitCommand(commandLine);
    return shellAndWait(parts.isEmpty() ? QString() : parts.first(), parts.mid(1), commandLine,
                        showCode);
}

bool modShellWait::shellAndWait(const QString &program, const QStringList &arguments,
                                const QString &commandLine, qint16 showCode)
{
    const bool maximised = m_mainWindow && m_mainWindow->isMaximized();
    const QRect geometry = m_mainWindow ? m_mainWindow->frameGeometry() : QRect();

    StartedProgram started;
    if (!started.start(program, arguments,
                       startupEnvironment(geometry, startupShowCode(showCode, maximised)))) {
        if (m_hooks.presenter)
            m_hooks.presenter(QStringLiteral("Execution failed : ") + commandLine, programTitle(),
                              MsgBox::Exclamation | MsgBox::OkOnly);
        return false;
    }

    // m_mainWindow is a QPointer: a handler that runs during the wait may
    // close the main window. When it hides, the program's other windows
    // (tool windows, tag capture) hide with it and come back afterwards, each
    // as it was.
    QList<HiddenWindow> hiddenWindows;
    if (m_mainWindow) {
        const bool visible = m_hooks.tavroVisible && m_hooks.tavroVisible();
        if (!visible) {
            hiddenWindows = hideOtherWindows();
            hiddenWindows.prepend(HiddenWindow::of(m_mainWindow));
        }
        m_mainWindow->setVisible(visible);
    }
    // Everything of ours keeps running: timers, received bytes, menu
    // commands, and a stop, which ends the wait.
    waitUntil([&] { return started.ended() || stopping(); }, -1, nullptr, m_hooks.clock);
    // The stop has closed our windows: none comes back, and the program is
    // left running.
    if (stopping())
        return true;
    // A hidden main window's windows are cleared before what the caller
    // closed for the program opens again: what the reopen writes there (the
    // reader's version request) stays.
    if (m_mainWindow && m_mainWindow->isHidden() && m_hooks.clearWindows)
        m_hooks.clearWindows();

    // A window is shown again only once the window manager has let it go:
    // mapped before that, it can be taken for the window it was and lose
    // the state it asks for. One bound for all of them, and a stop ends it.
    // Where no manager runs there is nobody to wait for.
    const SteadyWaitClock elapsed;
    const WaitClock &clock = m_hooks.clock ? *m_hooks.clock : elapsed;
    const qint64 endedAt = clock.nowMs();
    const std::optional<bool> managerRuns =
        m_hooks.heldByManager || !m_mainWindow ? std::nullopt
                                               : x11props::windowManagerRuns(m_mainWindow->winId());
    const auto held = [&](QWidget *w) {
        return m_hooks.heldByManager ? m_hooks.heldByManager(w) : heldByX11Manager(w, managerRuns);
    };
    if (!hiddenWindows.isEmpty()) {
        waitUntil(
            [&] {
                if (stopping())
                    return true;
                for (const HiddenWindow &w : hiddenWindows)
                    if (w.window && w.window->isHidden() && held(w.window).value_or(false))
                        return false;
                return true;
            },
            WindowManagerBoundMs, nullptr, m_hooks.clock);
        if (stopping())
            return true;
    }
    const qint64 letGoMs = clock.nowMs() - endedAt;
    // The main window first: the others are owned by it.
    for (const HiddenWindow &w : hiddenWindows)
        w.showAsItWas();

    // What the caller closed for the program comes back, with the main
    // window visible (its events run meanwhile, and a stop may begin). A box
    // or progress window the reopen showed (a TCP connection's progress
    // closes itself a moment after the connection stands) goes before the
    // main window is activated: it has the activation while it shows, and a
    // window manager may hand the focus to nobody once it closes.
    if (m_hooks.programEnded) {
        const QList<QWidget *> shownBefore = shownModalWindows();
        m_hooks.programEnded();
        waitUntil(
            [&] {
                if (stopping())
                    return true;
                for (QWidget *w : shownModalWindows())
                    if (!shownBefore.contains(w))
                        return false;
                return true;
            },
            -1, nullptr, m_hooks.clock);
        if (stopping())
            return true;
    }

    // The main window is activated once, when the window manager has taken
    // back every window of ours that shows: a window mapped after the
    // activation could still be handed the focus. The windows that show now
    // are the ones the way back brought back.
    QList<QPointer<QWidget>> broughtBack;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && programWindow(w))
            broughtBack << w;
    const auto isBroughtBack = [&](QWidget *w) {
        return std::any_of(broughtBack.cbegin(), broughtBack.cend(),
                           [w](const QPointer<QWidget> &b) { return b == w; });
    };
    const qint64 takeBackFrom = clock.nowMs();
    waitUntil(
        [&] {
            if (stopping())
                return true;
            for (const QPointer<QWidget> &w : broughtBack)
                if (w && w->isVisible() && !held(w).value_or(true))
                    return false;
            return true;
        },
        WindowManagerBoundMs, nullptr, m_hooks.clock);
    if (stopping())
        return true;
    const qint64 takenBackMs = clock.nowMs() - takeBackFrom;
    // A window shown minimised stays minimised, but shows normal the next
    // time it is shown.
    for (const QPointer<QWidget> &w : broughtBack)
        if (w)
            Windows::forgetMinimisedShowing(w);

    // Meanwhile the operator may have gone on to a window of ours (one
    // opened by a key once the reader's items came on): that window keeps
    // the keyboard. So does one that has opened since and is about to get
    // it as the window manager maps it. A window that never takes the
    // keyboard (the version tip) is none of these.
    const auto operatorsWindow = [&](QWidget *w) {
        return w && w != m_mainWindow && w->isVisible() && !w->isMinimized() &&
               Windows::takesTheKeyboard(w) && !isBroughtBack(w);
    };
    const QWidgetList windows = QApplication::topLevelWidgets();
    const bool operatorWentOn = operatorsWindow(QApplication::activeWindow()) ||
                                std::any_of(windows.cbegin(), windows.cend(), operatorsWindow);
    if (m_hooks.trace)
        m_hooks.trace(
            QStringLiteral("way back: windows let go after %1 ms, taken back after %2 "
                           "ms (window manager: %3)%4\n")
                .arg(letGoMs)
                .arg(takenBackMs)
                .arg(QLatin1String(managerRuns.has_value() ? (*managerRuns ? "running" : "none")
                                                           : "not asked"))
                .arg(QLatin1String(operatorWentOn ? ", the keyboard left where it is"
                                                  : ", the main window activated")));
    if (m_mainWindow && !operatorWentOn)
        Windows::bringToFront(m_mainWindow);
    return true;
}

bool modShellWait::stopping() const
{
    return m_hooks.stopping && m_hooks.stopping();
}

QList<modShellWait::HiddenWindow> modShellWait::hideOtherWindows() const
{
    QList<HiddenWindow> hidden;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w != m_mainWindow && w->isVisible() && programWindow(w))
            hidden << HiddenWindow::of(w);
    }
    for (const HiddenWindow &w : hidden)
        w.window->hide();
    return hidden;
}
