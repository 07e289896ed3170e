#include "TavroApp.h"

#include "ProgramTitle.h"

namespace {

MainConnection::Services connectionServicesOf(TavroApp &app)
{
    MainConnection::Services s;
    s.ini = &app.iniFile;
    s.broadcaster = &app.broadcaster;
    s.window = &app.connectionServices;
    s.usb = &app.usbFlow;
    s.portMap = &app.comPortMap;
    s.presenter = app.presenter;
    s.bus.trace = &app.debugOutput;
    s.bus.presenter = app.presenter;
    s.cancelRequested = &app.cancel.cancelRequested;
    return s;
}

} // namespace

TavroApp::TavroApp(const CommandLine &commandLine_, const QString &fileVersionText_,
                   MsgBox::Presenter presenter_)
    : commandLine(commandLine_)
    , fileVersionText(fileVersionText_)
    , presenter(std::move(presenter_))
    , debugOutput(programTitle())
    , windows(&registry, programTitle())
    , linkStarter(presenter)
    , webLinks(&linkStarter)
    , sarn(usbLibrary, &debugOutput)
    , usb(iniFile)
    , usbFlow(sarn, usb, [this] { return connection.state.connectionOpen; })
    , connection(connectionServicesOf(*this))
    , commandSender(connection.dc(), readerState, replyClock)
    , readerCommands(commandSender)
    , sendWait(commandSender, readerCommands, cancel)
{
    sarn.msgBox = presenter;
    sarn.showErrorLines = [this](const QString &title, const QStringList &lines) {
        connectionServices.showErrorLines(title, lines);
    };
    sarn.connectionType = [this] { return connectionTypeNumber(connection.state.connectionType); };
    sarn.busBaudRate = [this] { return connection.dc().settingsBaud(); };
    usb.connectionType = sarn.connectionType;
    usb.connectionOpen = [this] { return connection.state.connectionOpen; };
    usb.toggleComPort = [this] { connection.toggleComPort(); };
    usb.cancel = &cancel;
    connection.dcBus().setUsbRadio(&usbRadio);

    commandSender.setServices({&connectionServices, nullptr, &asciiPort});
    readerConfiguration.setServices({&commandSender, &readerCommands, &iniFile, nullptr});
    ReaderCommands::Services commands;
    commands.host = &connectionServices;
    commands.keys = &readerKeys;
    commands.ini = &iniFile;
    commands.cancel = &cancel;
    readerCommands.setServices(commands);
    SendWait::Services waits;
    waits.host = &connectionServices;
    sendWait.setServices(waits);

    // The "use BCC" tick lives with the mode menus; the ASCII lines read it.
    QObject::connect(&connection, &MainConnection::menusChanged, &connection,
                     [this] { readerState.useBcc = connection.modeMenus().bccChecked; });
}
