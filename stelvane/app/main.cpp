#include "FileVersion.h"
#include "RegistryStore.h"
#include "StelvaneProgram.h"

#include <QApplication>
#include <QMessageBox>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <pthread.h>
#include <thread>

TAVRO_EMBED_FILE_VERSION(STELVANE_VERSION_TEXT);

// QtWebEngine frees one of its own objects through a base without a virtual
// destructor; a sanitizer build would stop there instead of showing pages.
extern "C" const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}

namespace {

// After a stop signal the program has this long to take itself down: the
// close's wait for the running job (5 s), the worker's stop and the
// settings. Only a wait that nothing ends (a name server that never
// answers) outlasts it; the process then ends with the signal's status.
constexpr int StopDeadlineMs = 15000;
constexpr int SignalExitBase = 128;

// The program a stop signal stops, while it takes posted work, and whether
// a signal came before it existed. Outside main(), as the signal thread
// outlives it.
std::mutex stopLock;
StelvaneProgram *stopTarget = nullptr;
bool stopRequested = false;

void postStop(StelvaneProgram &program)
{
    QMetaObject::invokeMethod(
        qApp,
        [&program] {
            program.Stop();
            QCoreApplication::exit(0);
        },
        Qt::QueuedConnection);
}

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
    // SIGINT and SIGTERM close the program as File > Exit does (a running
    // job that does not end is ended without the question), so the settings
    // are saved and the port closed. Blocked before any other thread
    // starts, so only the waiting thread takes them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::thread(waitForStopSignal, stopSignals).detach();

    // The HTML view's browser needs contexts shared before the application
    // exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("stelvane"));
    RegistryStore registry(QStringLiteral("stelvane"));

    // Without a display (offscreen runs, scripts) a box would wait for no
    // one; the help text goes to stdout there only.
    const QString platform = QGuiApplication::platformName();
    const bool headless =
        platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
    StelvaneProgram::Setup setup;
    setup.registry = &registry;
    setup.plainBox = [headless](const QString &text) {
        if (!headless)
            QMessageBox::information(nullptr, QStringLiteral("Stelvane"), text);
    };
    setup.errorBox = [headless](const QString &text, const QString &title) {
        if (!headless)
            QMessageBox::critical(nullptr, title, text);
    };
    StelvaneProgram program(std::move(setup));
    {
        std::lock_guard lock(stopLock);
        stopTarget = &program;
        if (stopRequested)
            postStop(program);
    }
    int result = 0;
    if (program.Init(QApplication::arguments().mid(1)) && program.Start() && program.Show())
        result = QApplication::exec();
    {
        std::lock_guard lock(stopLock);
        stopTarget = nullptr;
    }
    const int code = program.Exit();
    return result != 0 ? result : code;
}
