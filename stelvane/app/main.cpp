#include "FileVersion.h"
#include "RegistryStore.h"
#include "StartupPlacement.h"
#include "StelvaneProgram.h"
#include "StopSignals.h"

#include <QApplication>
#include <QMessageBox>

#include <chrono>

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
// answers) outlasts it. The teardown after the settings (the frame's
// windows, the HTML view's browser, the application) is not counted
// against the stop: cut off there, the process still ends with the
// program's code. The stop got in and wrote the settings within 12.2 s of
// the signal in a sanitizer build at load 40-60 on 8 cores (the window's
// first frames, drawn by software OpenGL, can hold the event loop that
// long): 30 s leaves more than twice that, and still gives a hung program
// back well before a service manager's own stop timeout (90 s by default).
constexpr std::chrono::milliseconds StopDeadline{30000};

} // namespace

int main(int argc, char *argv[])
{
    // SIGINT and SIGTERM close the program as File > Exit does (a running
    // job that does not end is ended without the question), so the settings
    // are saved and the port closed. Taken from the first moment on, before
    // any other thread starts.
    StopSignals stopSignals(StopDeadline);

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
    // A program that started this one (Tavro) hands over where the first
    // window goes.
    setup.startupPlacement = startupplacement::read(QProcessEnvironment::systemEnvironment());
    setup.plainBox = [headless](const QString &text) {
        if (!headless)
            QMessageBox::information(nullptr, QStringLiteral("Stelvane"), text);
    };
    setup.errorBox = [headless](const QString &text, const QString &title) {
        if (!headless)
            QMessageBox::critical(nullptr, title, text);
    };
    StelvaneProgram program(std::move(setup));
    stopSignals.setStop([&program] {
        program.Stop();
        QCoreApplication::exit(0);
    });
    int result = 0;
    if (program.Init(QApplication::arguments().mid(1)) && program.Start() && program.Show())
        result = QApplication::exec();
    stopSignals.setStop({});
    const int code = program.Exit();
    const int exitCode = result != 0 ? result : code;
    // Settings written, worker and port stopped: what follows only takes
    // the windows and the HTML view's browser down.
    stopSignals.stopped(exitCode);
    return exitCode;
}
