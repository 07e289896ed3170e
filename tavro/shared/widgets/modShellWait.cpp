#include "modShellWait.h"

#include "ProgramTitle.h"
#include "StartupPlacement.h"
#include "WaitUntil.h"
#include "Windows.h"
#include "X11Properties.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QResizeEvent>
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

// The windows of ours that show while it watches, and whether each asked
// for the activation as it showed: the way back shows its own windows
// without it (the hidden windows, the bus window), a window the operator
// opens by a key or a menu item takes the keyboard as it shows.
class ShowingWatch : public QObject
{
public:
    ShowingWatch() { QCoreApplication::instance()->installEventFilter(this); }
    ~ShowingWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    ShowingWatch(const ShowingWatch &) = delete;
    ShowingWatch &operator=(const ShowingWatch &) = delete;

    // Shown since the watch began without asking for the activation.
    bool shownWithoutActivation(const QWidget *w) const
    {
        return std::any_of(m_quiet.cbegin(), m_quiet.cend(),
                           [w](const QPointer<QWidget> &q) { return q == w; });
    }
    // Shown since the watch began, asking for the activation.
    QList<QPointer<QWidget>> shownActivating() const { return m_activating; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Sent to the widget before its window is mapped; a window brought
        // back from the task bar gets a spontaneous one.
        if (event->type() != QEvent::Show || event->spontaneous() || !watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(watched);
        if (!w->isWindow() || !programWindow(w))
            return false;
        (Windows::takesTheKeyboard(w) ? m_activating : m_quiet) << w;
        return false;
    }

private:
    QList<QPointer<QWidget>> m_quiet;
    QList<QPointer<QWidget>> m_activating;
};

// A window's widgets take the size of the window the window system shows.
// The size asked for as a maximised window shows again can be answered
// after the window manager has maximised it; the widgets would then keep
// drawing at the normal size in the maximised window, with no further
// word of the window system to correct them.
void fitToNativeWindow(QWidget *w)
{
    QWindow *handle = w->windowHandle();
    if (!handle || !w->isVisible() || handle->size() == w->size())
        return;
    QResizeEvent resized(handle->size(), w->size());
    QCoreApplication::sendEvent(handle, &resized);
}

// Takes back the iconic initial state of a window shown minimised once the
// window manager holds it (it writes WM_STATE then): asked to map normal
// before that, the manager would show the window on the screen. Lives as
// long as the window, or until then.
class ForgetMinimisedOnceHeld : public QObject, public QAbstractNativeEventFilter
{
public:
    static void watch(QWidget *w)
    {
        if (!w->findChild<QObject *>(QLatin1String(kName), Qt::FindDirectChildrenOnly))
            new ForgetMinimisedOnceHeld(w);
    }
    ~ForgetMinimisedOnceHeld() override
    {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (m_window &&
            x11props::propertyChanged(eventType, message, m_window->winId(), "WM_STATE")) {
            QCoreApplication::instance()->removeNativeEventFilter(this);
            // Once Qt has handled the change.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (m_window)
                        Windows::forgetMinimisedShowing(m_window);
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    static constexpr char kName[] = "tavroForgetMinimisedOnceHeld";

    explicit ForgetMinimisedOnceHeld(QWidget *w)
        : QObject(w)
        , m_window(w)
    {
        setObjectName(QLatin1String(kName));
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    QPointer<QWidget> m_window;
};

} // namespace

modShellWait::HiddenWindow modShellWait::HiddenWindow::of(QWidget *w)
{
    return {w, w->windowState(), w->saveGeometry(), Windows::normalGeometryOfMaximised(w)};
}

void modShellWait::HiddenWindow::showAsItWas(bool managed) const
{
    if (!window)
        return;
    const Qt::WindowStates was = state & KeptStates;
    const bool minimised = was & Qt::WindowMinimized;
    // A manager that forgot the state may have told the window: it is asked
    // for again. A maximised window maps at its normal size whatever the
    // window believes now (the manager's word that it forgot the state can
    // still be on its way): a window manager takes the size a window maps
    // with for the size to give it back once it is made normal, so it must
    // not be the maximised one. Where no manager runs, nobody maximises
    // the window: it keeps the geometry it has.
    const bool forgotten = (window->windowState() & KeptStates) != was;
    if (!minimised && (forgotten || (managed && (was & Qt::WindowMaximized)))) {
        if (normal) {
            // The window's own record of its normal geometry, where Qt's is
            // the maximised size; put while the window is normal, as a
            // maximised one keeps the maximised size.
            window->setWindowState(window->windowState() & ~KeptStates);
            window->setGeometry(*normal);
            window->setWindowState(window->windowState() | was);
        } else {
            window->restoreGeometry(geometry);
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
    // The windows that show from here on, and the ones on the screen now
    // (all of them where the main window stayed visible): the way back
    // brings back these and the ones it shows without the activation; a
    // window shown with it is one the operator opened meanwhile.
    const ShowingWatch showing;
    QList<QPointer<QWidget>> shownAlready;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && programWindow(w))
            shownAlready << w;
    const auto isBroughtBack = [&](QWidget *w) {
        const auto is = [w](const QPointer<QWidget> &b) { return b == w; };
        return std::any_of(shownAlready.cbegin(), shownAlready.cend(), is) ||
               std::any_of(hiddenWindows.cbegin(), hiddenWindows.cend(),
                           [w](const HiddenWindow &h) { return h.window == w; }) ||
               showing.shownWithoutActivation(w);
    };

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
    // The window system's word on the hidden windows (a manager that forgot
    // a window's state tells the window so) is taken in before each is shown
    // as it was: handled after, it would undo the state asked for again.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The main window first: the others are owned by it.
    for (const HiddenWindow &w : hiddenWindows)
        w.showAsItWas(managerRuns.value_or(true));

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
    // activation could still be handed the focus.
    QList<QPointer<QWidget>> onScreen;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && programWindow(w))
            onScreen << w;
    const qint64 takeBackFrom = clock.nowMs();
    waitUntil(
        [&] {
            if (stopping())
                return true;
            for (const QPointer<QWidget> &w : onScreen)
                if (w && w->isVisible() && !held(w).value_or(true))
                    return false;
            return true;
        },
        WindowManagerBoundMs, nullptr, m_hooks.clock);
    if (stopping())
        return true;
    const qint64 takenBackMs = clock.nowMs() - takeBackFrom;
    for (const QPointer<QWidget> &w : onScreen) {
        if (!w)
            continue;
        fitToNativeWindow(w);
        // A window shown minimised stays minimised, but shows normal the
        // next time it is shown: the manager has read the state it asked
        // for once it holds the window (a slow one may not yet).
        if (held(w).value_or(true))
            Windows::forgetMinimisedShowing(w);
        else
            ForgetMinimisedOnceHeld::watch(w);
    }

    // Meanwhile the operator may have gone on to a window of ours (one
    // opened by a key once the reader's items came on, at any time since
    // the main window showed): that window keeps the keyboard. So does one
    // that is about to get it as the window manager maps it. A window that
    // never takes the keyboard (the version tip) is none of these.
    const auto operatorsWindow = [&](QWidget *w) {
        return w && w != m_mainWindow && w->isVisible() && !w->isMinimized() &&
               Windows::takesTheKeyboard(w) && !isBroughtBack(w);
    };
    const QList<QPointer<QWidget>> opened = showing.shownActivating();
    const bool operatorWentOn =
        operatorsWindow(QApplication::activeWindow()) ||
        std::any_of(opened.cbegin(), opened.cend(),
                    [&](const QPointer<QWidget> &w) { return operatorsWindow(w); });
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
