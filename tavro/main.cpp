#include "FileVersion.h"
#include "KeyState.h"
#include "MDIForm1.h"
#include "MsgBoxWidgets.h"
#include "QtSoundPlayer.h"
#include "StopSignals.h"
#include "TavroApp.h"
#include "TavroProgram.h"
#include "UsbResetMessageWindow.h"
#include "frmStartOptions.h"

#include <QApplication>

TAVRO_EMBED_FILE_VERSION(TAVRO_VERSION_TEXT);

int main(int argc, char *argv[])
{
    // SIGINT and SIGTERM end the program whatever is open, as closing the
    // main window does, so the settings are saved and the ports closed.
    // Taken from the first moment on, before any other thread starts.
    StopSignals stopSignals(TavroProgram::StopDeadline);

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

    stopSignals.setStop([&program] {
        program.stop();
        QCoreApplication::exit(0);
    });

    program.start();
    // Closed while it was starting: nothing is left to run.
    const int result = program.closing() ? 0 : QApplication::exec();
    stopSignals.setStop({});
    return result;
}
