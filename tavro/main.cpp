#include "CommandLine.h"
#include "FileVersion.h"
#include "KeyState.h"
#include "LoggingStartHooks.h"
#include "MDIForm1.h"
#include "MainConnectionStart.h"
#include "MainWindowHooks.h"
#include "MsgBoxWidgets.h"
#include "QtSoundPlayer.h"
#include "StartHooksChain.h"
#include "StartSequence.h"
#include "TavroApp.h"
#include "UsbResetMessageWindow.h"
#include "UserCommandWiring.h"
#include "ViewStartHooks.h"
#include "frmStartOptions.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

TAVRO_EMBED_FILE_VERSION(TAVRO_VERSION_TEXT);

int main(int argc, char *argv[])
{
    // SIGINT and SIGTERM close the main window as the operator would, so the
    // settings are saved and the ports closed. They arrive through a signalfd
    // on the event loop; blocked before any thread starts.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    const int signalFd = signalfd(-1, &stopSignals, SFD_NONBLOCK | SFD_CLOEXEC);

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tavro"));

    const CommandLine commandLine(CommandLine::joinArguments(QApplication::arguments().mid(1)));
    TavroApp app(commandLine, QStringLiteral(TAVRO_VERSION_TEXT), MsgBoxWidgets::presenter());

    if (KeyState::isShiftDown() && KeyState::isControlDown()) {
        frmStartOptions options(app);
        options.exec();
    }

    MainConnectionStart connection(app);
    MDIForm1 window(app);
    ViewStartHooks viewHooks(app, window);
    MainWindowHooks commandHooks(app, window.commands());
    LoggingStartHooks loggingHooks(app, window);
    loggingHooks.logServices().dataCaption = [&app] { app.views.data.setCaption(); };
    loggingHooks.logServices().dataLines = [&app] {
        QStringList lines;
        for (int row = 0; row < app.views.data.count(); ++row)
            lines << app.views.data.lineText(row);
        return lines;
    };
    StartHooksChain hooks{&viewHooks, &commandHooks, &loggingHooks, &window.userCommands()};
    QtSoundPlayer soundPlayer;
    app.views.sounds.setPlayer(&soundPlayer);
    StartSequence sequence(app, window, connection, hooks);
    window.setStartSequence(&sequence);
    // The bus bridge's caption goes through the start sequence, which
    // falls back to the program name and version.
    // The USB reset procedure holds the operator with its message window.
    app.usb.makeResetView = [&window]() -> std::unique_ptr<UsbResetView> {
        return std::make_unique<UsbResetMessageWindow>(&window);
    };
    app.connectionServices.setCaptionHandler(
        [&sequence](const QString &caption) { sequence.setCaption(caption); });

    if (signalFd >= 0) {
        auto *notifier = new QSocketNotifier(signalFd, QSocketNotifier::Read, &window);
        QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window, signalFd] {
            signalfd_siginfo info;
            while (read(signalFd, &info, sizeof info) == sizeof info) {}
            window.close();
        });
    }

    sequence.readStartSwitches();
    sequence.load();
    // Closed while it was starting: nothing is left to run.
    const int result = app.readerState.appClosing ? 0 : QApplication::exec();
    if (signalFd >= 0)
        close(signalFd);
    return result;
}
