#include "modShellWait.h"

#include "ProgramTitle.h"
#include "StartupPlacement.h"
#include "WaitUntil.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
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

} // namespace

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
    // (tool windows, tag capture) hide with it and come back afterwards.
    QList<QPointer<QWidget>> hiddenWindows;
    if (m_mainWindow) {
        const bool visible = m_hooks.tavroVisible && m_hooks.tavroVisible();
        if (!visible)
            hiddenWindows = hideOtherWindows();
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
    // What the caller closed for the program comes back first (its events
    // run meanwhile, and a stop may begin): our windows come back to an
    // operator who can use them at once, and the main window is activated
    // last.
    if (m_hooks.programEnded) {
        m_hooks.programEnded();
        if (stopping())
            return true;
    }

    if (m_mainWindow) {
        if (m_mainWindow->isHidden() && m_hooks.clearWindows)
            m_hooks.clearWindows();
        m_mainWindow->show();
    }
    for (const QPointer<QWidget> &w : hiddenWindows)
        if (w)
            w->show();
    if (m_mainWindow) {
        m_mainWindow->raise();
        m_mainWindow->activateWindow();
    }
    return true;
}

QList<QPointer<QWidget>> modShellWait::hideOtherWindows() const
{
    QList<QPointer<QWidget>> hidden;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w == m_mainWindow || !w->isVisible())
            continue;
        const Qt::WindowType type = w->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen)
            continue;
        hidden << w;
    }
    for (const QPointer<QWidget> &w : hidden)
        w->hide();
    return hidden;
}
