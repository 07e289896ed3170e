#pragma once

// Tavro as a process on a ManagedDisplay, driven as its operator drives it:
// started, its output read, waited for until the reader's version reached
// it and its main window shows; keys to the main window, windows opened by
// keys. A process the test leaves running is killed.

#include "DeliveredWait.h"
#include "ManagedDisplay.h"
#include "ProgramCaughtUp.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

namespace testsupport {

class TavroOnDisplay
{
public:
    explicit TavroOnDisplay(ManagedDisplay &display)
        : m_display(display)
    {}
    TavroOnDisplay(const TavroOnDisplay &) = delete;
    TavroOnDisplay &operator=(const TavroOnDisplay &) = delete;

    ~TavroOnDisplay()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    // Starts `program` with `arguments` in `env` (a sanitizer build's leak
    // scan at the end, which would change the exit code, left out). True
    // once the reader's version reached the program (its menus and keys
    // follow the reader) and its main window shows, each within `ms`;
    // otherwise `error` says which step failed.
    bool start(const QString &program, const QStringList &arguments, QProcessEnvironment env,
               int ms, QString &error)
    {
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   QStringLiteral("detect_leaks=0:abort_on_error=1"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&process, &QProcess::readyRead, &process,
                         [this] { output += process.readAll(); });
        process.start(program, arguments);
        if (!process.waitForStarted()) {
            error = QStringLiteral("the program did not start");
            return false;
        }
        pid = process.processId();
        if (!DeliveredWait::until([&] { return output.contains("new device type detected"); },
                                  ms)) {
            error = QStringLiteral("no reader version reached the program");
            return false;
        }
        if (!m_display.changesUntil(
                [&] {
                    mainWindow = m_display.mainWindowOf(pid, QStringLiteral("^Tavro [0-9]"));
                    return !mainWindow.isEmpty();
                },
                ms)) {
            error = QStringLiteral("no main window");
            return false;
        }
        return true;
    }

    // Keys to the main window: sent once it is the active window right
    // before them (a window that just showed may take the activation), made
    // so again until it is; ManagedDisplay::activate asks again when the
    // window manager did not take the request. The program has handled what
    // came before them (the activation among it).
    bool keysToMain(const QStringList &keys) const { return keysTo(mainWindow, keys); }
    // The same to another window of the program.
    bool keysTo(const QString &window, const QStringList &keys) const
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (!m_display.activate(window))
                return false;
            if (!programCaughtUp(m_display.env, window, DisplayAttemptMs) ||
                m_display.activeWindow() != window)
                continue;
            m_display.xdo(QStringList{QStringLiteral("key"), QStringLiteral("--delay"),
                                      QStringLiteral("50")} +
                          keys);
            return true;
        }
        return false;
    }

    // A window opened by keys to the main window (or to the window `from`):
    // the keys go once (a second press of a View item closes its window
    // again), then the window named `title` shows and takes the activation
    // (each such window activates itself as it shows), so that it cannot
    // take it from the main window after the next keys' check.
    bool open(const QStringList &keys, const QString &title, int ms,
              const QString &from = QString()) const
    {
        if (!keysTo(from.isEmpty() ? mainWindow : from, keys))
            return false;
        return m_display.changesUntil(
            [&] {
                const QString shown = m_display.windowNamed(pid, title);
                return !shown.isEmpty() && m_display.activeWindow() == shown;
            },
            ms);
    }

    // Whether the process ended within `ms`.
    bool ended(int ms)
    {
        return DeliveredWait::until([&] { return process.state() == QProcess::NotRunning; }, ms);
    }

    QProcess process;
    QByteArray output;
    qint64 pid = 0;
    QString mainWindow;

private:
    ManagedDisplay &m_display;
};

} // namespace testsupport
