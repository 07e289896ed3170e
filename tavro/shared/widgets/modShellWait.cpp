#include "modShellWait.h"

#include "ProgramTitle.h"
#include "StartupPlacement.h"
#include "WaitUntil.h"

#include <QApplication>
#include <QProcess>
#include <QWidget>

#include <cstdlib>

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

    QProcess process;
    process.setProcessEnvironment(
        startupEnvironment(geometry, startupShowCode(showCode, maximised)));
    // Nothing is handed over but the command line: no input, and the output
    // goes where ours goes, so the child never blocks on a full pipe.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::ForwardedChannels);

    bool failed = program.isEmpty();
    bool started = false;
    bool finished = false;
    QObject::connect(&process, &QProcess::started, [&] { started = true; });
    QObject::connect(&process, &QProcess::errorOccurred, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            failed = true;
    });
    QObject::connect(&process, &QProcess::finished, [&] { finished = true; });
    if (!failed) {
        process.setProgram(program);
        process.setArguments(arguments);
        process.start();
        waitUntil([&] { return started || failed; }, -1);
    }
    if (failed) {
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
    // Everything of ours keeps running: timers, received bytes, menu commands.
    waitUntil([&] { return finished || process.state() == QProcess::NotRunning; }, -1);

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
