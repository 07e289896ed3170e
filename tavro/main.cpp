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
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdlib>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

TAVRO_EMBED_FILE_VERSION(TAVRO_VERSION_TEXT);

namespace {

// After a stop signal the program has this long to take itself down; a wait
// that does not end on the program's cancel cannot keep it alive beyond.
constexpr int StopDeadlineMs = 1500;

} // namespace

int main(int argc, char *argv[])
{
    // SIGINT and SIGTERM end the program whatever is open, as closing the
    // main window does, so the settings are saved and the ports closed. They
    // arrive through a signalfd on the event loop; blocked before any thread
    // starts.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    const int signalFd = signalfd(-1, &stopSignals, SFD_NONBLOCK | SFD_CLOEXEC);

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

    QTimer stopDeadline;
    stopDeadline.setSingleShot(true);
    QObject::connect(&stopDeadline, &QTimer::timeout, [] { std::_Exit(0); });
    if (signalFd >= 0) {
        auto *notifier = new QSocketNotifier(signalFd, QSocketNotifier::Read, &application);
        QObject::connect(notifier, &QSocketNotifier::activated, &application,
                         [&program, &stopDeadline, signalFd] {
                             signalfd_siginfo info;
                             while (read(signalFd, &info, sizeof info) == sizeof info) {}
                             if (!stopDeadline.isActive())
                                 stopDeadline.start(StopDeadlineMs);
                             program.stop();
                             QCoreApplication::exit(0);
                         });
    }

    program.start();
    // Closed while it was starting: nothing is left to run.
    const int result = program.closing() ? 0 : QApplication::exec();
    if (signalFd >= 0)
        close(signalFd);
    return result;
}
