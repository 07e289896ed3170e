#include "FileVersion.h"
#include "KeyState.h"
#include "MDIForm1.h"
#include "MsgBoxWidgets.h"
#include "QtSoundPlayer.h"
#include "TavroApp.h"
#include "TavroProgram.h"
#include "UsbResetMessageWindow.h"
#include "frmStartOptions.h"

#include <QApplication>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <unistd.h>

TAVRO_EMBED_FILE_VERSION(TAVRO_VERSION_TEXT);

namespace {

// After a stop signal the program has this long to take itself down; a wait
// that does not end on the program's cancel cannot keep it alive beyond.
// The ordinary stop ends well within it (receive events are bounded, so the
// posted stop gets in); the forced end is the last resort, and says so: it
// exits as a process the signal ended would (128 + the signal's number), as
// the settings may not have been written.
constexpr int StopDeadlineMs = 1500;
constexpr int SignalExitBase = 128;

// The program a stop signal stops, while it takes posted work, and whether a
// signal came before it existed. Outside main(), as the signal thread
// outlives it.
std::mutex stopLock;
TavroProgram *stopTarget = nullptr;
bool stopRequested = false;

void postStop(TavroProgram &program)
{
    QMetaObject::invokeMethod(
        qApp,
        [&program] {
            program.stop();
            QCoreApplication::exit(0);
        },
        Qt::QueuedConnection);
}

// Waits for a stop signal, posts the stop and gives the program its deadline,
// which also covers the windows' teardown after the event loop has returned.
void waitForStopSignal(sigset_t waited)
{
    int signal = 0;
    if (sigwait(&waited, &signal) != 0)
        return;
    {
        std::lock_guard lock(stopLock);
        stopRequested = true;
        if (stopTarget)
            postStop(*stopTarget);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(StopDeadlineMs));
    std::_Exit(SignalExitBase + signal);
}

} // namespace

int main(int argc, char *argv[])
{
    // SIGINT and SIGTERM end the program whatever is open, as closing the
    // main window does, so the settings are saved and the ports closed.
    // Blocked before any other thread starts, so only the waiting thread
    // takes them, from the first moment on.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::thread(waitForStopSignal, stopSignals).detach();

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tavro"));

    TavroProgram::Options options;
    options.commandLine = CommandLine(CommandLine::joinArguments(QApplication::arguments().mid(1)));
    options.fileVersionText = QStringLiteral(TAVRO_VERSION_TEXT);
    options.presenter = MsgBoxWidgets::presenter();
    options.beforeWindow = [](TavroApp &app) {
        if (KeyState::isShiftDown() && KeyState::isControlDown()) {
            frmStartOptions startOptions(app);
            startOptions.exec();
        }
    };
    QtSoundPlayer soundPlayer;
    TavroProgram program(std::move(options));
    TavroApp &app = program.app();
    MDIForm1 &window = program.window();

    app.views.sounds.setPlayer(&soundPlayer);
    // The USB reset procedure holds the operator with its message window.
    app.usb.makeResetView = [&window]() -> std::unique_ptr<UsbResetView> {
        return std::make_unique<UsbResetMessageWindow>(&window);
    };

    {
        std::lock_guard lock(stopLock);
        stopTarget = &program;
        if (stopRequested)
            postStop(program);
    }

    program.start();
    // Closed while it was starting: nothing is left to run.
    const int result = program.closing() ? 0 : QApplication::exec();
    {
        std::lock_guard lock(stopLock);
        stopTarget = nullptr;
    }
    return result;
}
