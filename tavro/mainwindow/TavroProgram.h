#pragma once

#include "CommandLine.h"
#include "MsgBox.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class LoggingStartHooks;
class MDIForm1;
class MainConnectionStart;
class MainWindowHooks;
class StartSequence;
class StartSteps;
class TavroApp;
class ViewStartHooks;
class WaitClock;
class WindowGroup;

// Tavro, assembled: the application's objects, the main window, the
// connection handling, the start steps of every subsystem and the start
// sequence. main() and every end-to-end test build the program through this
// one class. What they hand in differs: main() gives the command line, the
// version, the on-screen message boxes and the start-options dialog (Ctrl
// and Shift held at the start), where a test gives its own, and adds what
// needs a real desktop (the stop signals, the sound player, the USB reset
// window).
class TavroProgram
{
public:
    struct Options
    {
        CommandLine commandLine;
        // The program's "a.b.c.d".
        QString fileVersionText;
        MsgBox::Presenter presenter = MsgBox::defaultPresenter();
        // The time source of every wait; none: the steady clock.
        const WaitClock *clock = nullptr;
        // The settings file; empty: the program's own.
        QString iniFile;
        // Where the debug output goes; none: standard error.
        std::function<void(const QByteArray &)> debugSink;
        // Runs once the application's objects exist, before the main window
        // is built (the start-options dialog).
        std::function<void(TavroApp &)> beforeWindow;
    };

    // After a stop signal the program has this long to take itself down;
    // a wait that does not end on the program's cancel cannot keep it alive
    // beyond (main() ends the process then, with 128 + the signal). The
    // deadline is for a program that hangs, not for one that is slow: the
    // stop writes the settings and placements before it takes anything down
    // (see StartSequence::queryUnload), and what follows (the posted stop
    // getting in, the tool windows' unload, the ports, the windows' teardown
    // after the event loop, the process's end) took 0.3-1.8 s in a sanitizer
    // build at load 35-64 on 8 cores, and up to 3.9 s in earlier runs. Ten
    // seconds leaves more than twice the slowest stop seen, and still gives
    // a hung program back well before a service manager's own stop timeout
    // (90 s by default) would.
    static constexpr std::chrono::milliseconds StopDeadline{10000};

    explicit TavroProgram(Options options);
    ~TavroProgram();

    TavroProgram(const TavroProgram &) = delete;
    TavroProgram &operator=(const TavroProgram &) = delete;

    // The start switches and the load sequence; returns once the window is
    // shown and the connection is made, or at once when the program was
    // closed while it started.
    void start();

    // Takes the program down whatever is open: every wait ends, every
    // modal box and top-level window closes, the shutdown runs once and the
    // load sequence stops. The caller then leaves its event loop. Safe to
    // call more than once.
    void stop();

    // The program is closing (the shutdown has begun).
    bool closing() const;

    TavroApp &app() { return *m_app; }
    MDIForm1 &window() { return *m_window; }
    StartSequence &sequence() { return *m_sequence; }
    MainConnectionStart &connection() { return *m_connection; }
    LoggingStartHooks &logging() { return *m_logging; }
    const StartSteps &steps() const { return *m_steps; }

private:
    // How the windows stack under a window manager: made before any window.
    std::unique_ptr<WindowGroup> m_windowGroup;
    std::unique_ptr<TavroApp> m_app;
    std::unique_ptr<MainConnectionStart> m_connection;
    std::unique_ptr<MDIForm1> m_window;
    std::unique_ptr<ViewStartHooks> m_viewHooks;
    std::unique_ptr<MainWindowHooks> m_commandHooks;
    std::unique_ptr<LoggingStartHooks> m_logging;
    std::unique_ptr<StartSteps> m_steps;
    std::unique_ptr<StartSequence> m_sequence;
};
