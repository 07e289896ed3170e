#include "modShellWait.h"

#include "ProgramTitle.h"
#include "StartupPlacement.h"
#include "WaitUntil.h"
#include "Windows.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>
#include <QWindow>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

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

// How long a hidden window is waited for when the window manager does not
// say that it has let it go: a manager that keeps to the rules says so at
// once, as it handles the hiding.
constexpr qint64 LetGoBoundMs = 2000;

// The window states a window shows again with: where it was minimised, it
// was not on the screen.
constexpr Qt::WindowStates KeptStates = Qt::WindowMaximized | Qt::WindowFullScreen;

// Whether the window manager still holds the hidden window `w` as its own:
// its WM_STATE says normal or iconic. A manager lets a window go by changing
// that to withdrawn or removing it; with no manager there is none.
bool heldByWindowManager(QWidget *w)
{
#if QT_CONFIG(xcb)
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection || !w->windowHandle())
        return false;
    static constexpr char name[] = "WM_STATE";
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t wmState = atom->atom;
    std::free(atom);
    if (wmState == XCB_ATOM_NONE)
        return false;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, static_cast<xcb_window_t>(w->winId()), wmState,
                         XCB_ATOM_ANY, 0, 1),
        nullptr);
    if (!reply)
        return false;
    // ICCCM: 0 withdrawn, 1 normal, 3 iconic.
    constexpr quint32 Withdrawn = 0;
    const bool held = reply->format == 32 && xcb_get_property_value_length(reply) >= 4 &&
                      *static_cast<const quint32 *>(xcb_get_property_value(reply)) != Withdrawn;
    std::free(reply);
    return held;
#else
    Q_UNUSED(w);
    return false;
#endif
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
    return {w, w->windowState(), w->saveGeometry()};
}

void modShellWait::HiddenWindow::waitUntilLetGo() const
{
    // The manager's change of the property arrives as an event.
    waitUntil([this] { return !window || !window->isHidden() || !heldByWindowManager(window); },
              LetGoBoundMs);
}

void modShellWait::HiddenWindow::showAsItWas() const
{
    if (!window)
        return;
    // A manager that forgot the state may have told the window: it is asked
    // for again, with the size it has when it is made normal.
    if ((window->windowState() & KeptStates) != (state & KeptStates))
        window->restoreGeometry(geometry);
    window->show();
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
    std::optional<HiddenWindow> main;
    if (m_mainWindow) {
        const bool visible = m_hooks.tavroVisible && m_hooks.tavroVisible();
        if (!visible) {
            hiddenWindows = hideOtherWindows();
            main = HiddenWindow::of(m_mainWindow);
        }
        m_mainWindow->setVisible(visible);
    }
    // Everything of ours keeps running: timers, received bytes, menu
    // commands, and a stop, which ends the wait.
    const auto stopping = [this] { return m_hooks.stopping && m_hooks.stopping(); };
    waitUntil([&] { return started.ended() || stopping(); }, -1);
    // The stop has closed our windows: none comes back, and the program is
    // left running.
    if (stopping())
        return true;
    // A hidden main window's windows are cleared before what the caller
    // closed for the program opens again: what the reopen writes there (the
    // reader's version request) stays.
    if (m_mainWindow && m_mainWindow->isHidden() && m_hooks.clearWindows)
        m_hooks.clearWindows();
    // What the caller closed for the program comes back first (its events
    // run meanwhile, and a stop may begin): our windows come back to an
    // operator who can use them at once. A box or progress window the
    // reopen showed (a TCP connection's progress closes itself a moment
    // after the connection stands) goes before the main window comes back:
    // it would take the activation meant for the main window, and a window
    // manager may hand the focus to nobody, or back to the main window
    // later, once it closes.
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
            -1);
        if (stopping())
            return true;
    }

    // A window is shown again only once the window manager has let it go:
    // mapped before that, it can be taken for the window it was and lose
    // the state it asks for.
    if (main)
        hiddenWindows.prepend(*main);
    for (const HiddenWindow &w : hiddenWindows)
        w.waitUntilLetGo();
    if (stopping())
        return true;
    for (const HiddenWindow &w : hiddenWindows)
        w.showAsItWas();
    // The main window is activated once, last.
    if (m_mainWindow)
        Windows::bringToFront(m_mainWindow);
    return true;
}

QList<modShellWait::HiddenWindow> modShellWait::hideOtherWindows() const
{
    QList<HiddenWindow> hidden;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w == m_mainWindow || !w->isVisible())
            continue;
        const Qt::WindowType type = w->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen)
            continue;
        hidden << HiddenWindow::of(w);
    }
    for (const HiddenWindow &w : hidden)
        w.window->hide();
    return hidden;
}
