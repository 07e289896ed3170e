#pragma once

#include "MsgBoxWidgets.h"
#include "WaitUntil.h"

#include <QList>
#include <QPointer>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <QByteArray>

#include <functional>
#include <optional>

// Starts another program (the configuration program above all) and waits,
// with the program's own events running, until it ends. While it runs the
// main window is hidden unless the settings ask for it to stay visible; a
// main window that was hidden has its windows cleared before it comes back.
//
// A command line is split into the program and its arguments by the usual
// quoting rules (QProcess::splitCommand), or the caller hands both apart; the
// program is started directly, never through a shell. The started program learns where to put its
// first window from the environment: TAVRO_STARTUP_GEOMETRY "x,y,width,height" (the main window's
// frame in pixels) and TAVRO_STARTUP_SHOW, the show code.
//
// The way back, once the program has ended: the windows are cleared; the
// windows hidden for the program show again, each in the state it had and
// none asking for the activation, once the window manager has let them go
// (one bound for all of them); the caller reopens what it closed for the
// program, with the main window visible; a window the reopen showed (a
// connection's progress) goes; once the window manager has taken every
// window back (again one bound), the main window is activated, unless the
// operator has opened a window of ours since the main window showed: that
// window keeps the keyboard.
//
// The started program gets no descriptor of ours but its standard output and
// error (its input is the null device), and the signals in their default
// state. A stop of our program (the `stopping` hook) ends the wait at once,
// on the way back too: the started program is left running, the operator's
// own window with its own close, and nothing of ours comes back on screen
// after it. A port we closed for it stays with it, so a device it is
// updating there is not cut off; a connection it shares through our bridge
// ends with the stop, which closes the bridge with our ports.
class modShellWait
{
public:
    static constexpr int ShowMaximized = 3;

    struct Hooks
    {
        // [Stelvane] "TavroVisible" as the settings loader read it.
        std::function<bool()> tavroVisible;
        // MDIForm1.clearWindows.
        std::function<void()> clearWindows;
        MsgBox::Presenter presenter = MsgBoxWidgets::presenter();
        // The program is stopping; none: it never is.
        std::function<bool()> stopping;
        // Runs once the started program has ended and our windows are back
        // on the screen, the main window visible but not yet activated: the
        // caller reopens what it closed for the program here, so that the
        // replies to the reopen are handled as any other, and shows its own
        // windows without asking for the activation. Not run when the
        // program could not start, nor after a stop.
        std::function<void()> programEnded;
        // The clock of the waits; none: the steady clock.
        const WaitClock *clock = nullptr;
        // Whether the window manager holds a window of ours as its own (on
        // the screen or minimised); none where no window manager can tell.
        // Empty: the X11 window manager's word (WM_STATE).
        std::function<std::optional<bool>(QWidget *)> heldByManager;
        // The way back's account of itself, a line for the program's debug
        // output: how long it waited for the window manager and whether it
        // activated the main window. None: no account.
        std::function<void(const QString &)> trace;
    };

    // How long the way back waits for the window manager, once to let our
    // hidden windows go and once to take them back, for all windows
    // together: a manager that keeps to the rules answers at once, as it
    // handles the hiding or the showing.
    static constexpr qint64 WindowManagerBoundMs = 2000;

    modShellWait(QWidget *mainWindow, Hooks hooks);

    // Runs the command line and waits for it to end, or for our program to
    // stop. False when it cannot be started (after an "Execution failed : "
    // box); nothing else changes then.
    bool shellAndWait(const QString &commandLine, qint16 showCode);
    // The same with the program and its arguments kept apart, so a program
    // path with blanks in it starts as it is; `commandLine` is only the text
    // the failure box shows.
    bool shellAndWait(const QString &program, const QStringList &arguments,
                      const QString &commandLine, qint16 showCode);

    // The show code handed on: |showCode|, or maximised when the main window
    // is.
    static int startupShowCode(int showCode, bool mainWindowMaximised);
    // The environment of the started program: ours plus the start-up values.
    static QProcessEnvironment startupEnvironment(const QRect &geometry, int showCode);

private:
    // A window hidden for the started program, with what it was: a window
    // manager forgets a window's state (maximised, say) once it lets the
    // window go, and may tell the window so.
    struct HiddenWindow
    {
        QPointer<QWidget> window;
        Qt::WindowStates state;
        QByteArray geometry;
        // Its normal geometry as the window saw it, where Qt's may be the
        // maximised one.
        std::optional<QRect> normal;

        static HiddenWindow of(QWidget *w);
        // Shown again in the state it had (a minimised one stays
        // minimised), without asking for the activation; `managed`: a
        // window manager may hold it.
        void showAsItWas(bool managed) const;
    };

    bool stopping() const;

    // Hides the visible top-level windows other than the main window and
    // returns them.
    QList<HiddenWindow> hideOtherWindows() const;

    QPointer<QWidget> m_mainWindow;
    Hooks m_hooks;
};
