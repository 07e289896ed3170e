/*
 * Builds the program's shared objects and connects them to each other, then copies loaded settings
 * into the parts that act on them. The constructor passes out pointers to members and callbacks
 * that capture this, so the object must stay at one address while they are in use. The callbacks
 * read connection, reader and AutoLog state when called, which keeps the receivers current without
 * updates. Settings work the other way: they are copied, and applySettings() or
 * applyViewSettings() must run again after a change.
 */
#include "TavroApp.h"

#include "ProgramTitle.h"
#include "UserPaths.h"

namespace {

// Runs inside TavroApp's constructor, as the argument for its connection member. Everything used
// here is declared above connection in the class and is therefore already built; presenter and
// clock are even copied by value. Moving one of these members below connection would hand over an
// object whose constructor has not run.
MainConnection::Services connectionServicesOf(TavroApp &app)
{
    MainConnection::Services s;
    s.ini = &app.iniFile;
    s.broadcaster = &app.broadcaster;
    s.window = &app.connectionServices;
    s.usb = &app.usbFlow;
    s.tcp = &app.tcpWindows;
    s.portMap = &app.comPortMap;
    s.presenter = app.presenter;
    s.bus.trace = &app.debugOutput;
    s.bus.presenter = app.presenter;
    s.bus.log = &app.autoLogSendLog;
    s.bus.replyFlags = &app.replyFlags;
    s.bus.clock = app.clock;
    s.cancelRequested = &app.cancel.cancelRequested;
    s.clock = app.clock;
    return s;
}

} // namespace

// Members are built in the order the class declares them, whatever the order of this list. The
// callback given to usbFlow refers to connection, which is built later, so it must not be called
// during construction.
TavroApp::TavroApp(const CommandLine &commandLine_, const QString &fileVersionText_,
                   MsgBox::Presenter presenter_, const WaitClock *clock_)
    : commandLine(commandLine_)
    , fileVersionText(fileVersionText_)
    , presenter(std::move(presenter_))
    , clock(clock_)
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
    , views(iniFile, broadcaster, userpaths::programDir())
{
    sarn.msgBox = presenter;
    sarn.showErrorLines = [this](const QString &title, const QStringList &lines) {
        connectionServices.showErrorLines(title, lines);
    };
    // A callback rather than a value, because the connection type can change while the program
    // runs.
    sarn.connectionType = [this] { return connectionTypeNumber(connection.state.connectionType); };
    sarn.busBaudRate = [this] { return connection.dc().settingsBaud(); };
    // Copies the callback assigned to sarn just above, so this line must stay below that
    // assignment.
    usb.connectionType = sarn.connectionType;
    usb.connectionOpen = [this] { return connection.state.connectionOpen; };
    usb.toggleComPort = [this] { connection.toggleComPort(); };
    usb.cancel = &cancel;
    usb.clock = clock;
    connection.dcBus().setUsbRadio(&usbRadio);
    tcpWindows.showNetworkError = [this](const QString &text) {
        connection.showNetworkError(text);
    };

    commandSender.setServices({&connectionServices, nullptr, &asciiPort});
    readerConfiguration.setServices({&commandSender, &readerCommands, &iniFile, nullptr});
    CParameterFile::Services parameterFiles;
    parameterFiles.presenter = presenter;
    parameterFiles.settings = &iniFile;
    parameterFile.setServices(parameterFiles);
    parameterFile.wrGenerator = programTitle();
    parameterFile.wrGeneratorVersion = CParameterFile::generatorVersionOf(fileVersionText);
    // Comes after the services, generator name and version are set, so the parameter file is
    // handed over complete.
    modZub::initZubParameterFile(parameterFile);
    // The diagnostics windows, the configuration program and the
    // concentrator come with the reply wiring.
    ReaderCommands::Services commands;
    commands.host = &connectionServices;
    commands.keys = &readerKeys;
    commands.ini = &iniFile;
    commands.cancel = &cancel;
    commands.clock = clock;
    commands.uhf = &uhfConfiguration;
    commands.diagnosticsAndEpc = &diagnosticsAndEpc;
    readerCommands.setServices(commands);
    SendWait::Services waits;
    waits.host = &connectionServices;
    waits.clock = clock;
    sendWait.setServices(waits);

    wireViews();
    BusDevices::Services devices;
    devices.cancel = &cancel;
    devices.clock = clock;
    devices.ini = &iniFile;
    devices.trace = &debugOutput;
    devices.presenter = presenter;
    devices.usb = &usbBaudConverter;
    busDevices.setServices(devices);
    modHob::Services hobServices;
    hobServices.trace = &debugOutput;
    hobServices.clock = clock;
    hobServices.statusLine = &views.statusLine;
    hobServices.suppressMessageBoxes = [this](bool on) {
        views.statusLine.suppressMessageBoxes(on);
    };
    hobConfig.setServices(hobServices);

    // The "use BCC" tick lives with the mode menus; the ASCII lines read it.
    QObject::connect(&connection, &MainConnection::menusChanged, &connection,
                     [this] { readerState.useBcc = connection.modeMenus().bccChecked; });
}

// Called once, from the constructor. The callbacks may name members that are configured only
// later, such as busDevices, because nothing is read until a view asks.
void TavroApp::wireViews()
{
    MonitorOutput::Services monitor;
    monitor.lastReplyTimeMs = [this] { return qint64(readerState.lastReplyTime); };
    monitor.auxTimestamps = [this] { return connection.state.auxTimestamps; };
    monitor.auxHalt = [this] { connection.auxStopwatch().Halt(); };
    monitor.auxRunTimeMs = [this] { return connection.auxStopwatch().RunTime(); };
    views.monitor.setServices(monitor);
    // Attached after setServices(), so that output coming from the bus finds the callbacks in
    // place.
    views.monitor.attachBus(connection.dc());

    SerialNumberOutput::Services serial;
    serial.rxSource = [this] { return connection.dc().rxSRC(); };
    serial.rxStatusByte = [this] { return int(connection.dc().rxByte(1)); };
    serial.deviceType = [this] { return readerState.identity.deviceType; };
    serial.busPollingRunning = [this] { return busDevices.busPollingRunning(); };
    // The AutoLog also refreshes the data window's caption (through its
    // host) and feeds the HTTP data list.
    serial.logData = [this](const QString &line, bool standardLine) {
        autoLog.logData(line, standardLine);
    };
    serial.addSerialNumber = [this](const QString &serialHex, int tagType) {
        addSerialNumber(serialHex, tagType);
    };
    // Goes straight to the data window's list, without the broadcasts that addSerialNumber()
    // sends. The tag type is dropped because addToDataWindow() is given the serial number alone.
    serial.addSerialNumberToDataWindow = [this](const QString &serialHex, int) {
        serialNumberLists.addToDataWindow(serialHex);
    };
    serial.countTagInBox = [this](const QString &serialHex, int status, int source,
                                  const QString &suffix) {
        // The callback carries ints, the tag boxes take bytes. The casts keep the low eight bits,
        // so 200 stays 200 but 300 would be counted as 44.
        tagBoxes.countTagInBox(serialHex, quint8(status), quint8(source), suffix);
    };
    views.serialOutput.setServices(serial);

    // The data window's caption names the AutoLog's file while it logs.
    views.data.setAutoLogState([this] {
        // Filled afresh on each call, so the caption gets the file name and size as they are at
        // that moment.
        DataWindowModel::AutoLogState state;
        state.on = autoLog.autoLogOn;
        state.newLines = autoLog.autoLogNewLines;
        state.file = autoLog.autoLogFile;
        state.fileSize = autoLog.autoLogFileSize;
        return state;
    });
}

// The list is updated before anything is sent, so a receiver that reads it finds the number there.
// A new number sends SerialNumberAdded and then SerialNumberListChanged; a known one sends the
// second alone.
void TavroApp::addSerialNumber(const QString &serialHex, int tagType)
{
    if (serialNumberLists.addTransponder(serialHex, tagType))
        broadcaster.send(CSender::SerialNumberAdded);
    broadcaster.send(CSender::SerialNumberListChanged);
}

// Covers the settings that may change while the program runs. Monitor lengths, data window limits,
// the serial number format, the read counter and sound are left alone; applyViewSettings() copies
// those.
void TavroApp::applySettings()
{
    replyWiring.applySettings(settings);
    MonitorSettings &monitor = views.monitorSettings;
    monitor.showMonitor = settings.showMonitor;
    monitor.showStatusInMonitor = settings.showStatusInMonitor;
    monitor.showTimeInMonitor = settings.showTimeInMonitor;
    monitor.showTooltip = settings.monitorShowTooltip;
    views.statusSettings.showErrorBox = settings.showErrorBox;
    views.statusSettings.showSuccessBox = settings.showSuccessBox;
    hob.setConfigureAlways(settings.configureAlways);
}

// The full copy after a settings load: it includes applySettings(), so a caller needs just this
// one.
void TavroApp::applyViewSettings()
{
    applySettings();
    MonitorSettings &monitor = views.monitorSettings;
    monitor.maxLen = settings.monitorMaxLen;
    monitor.eraseLen = settings.monitorEraseLen;
    views.dataSettings.maxEntries = settings.dataWindowMaxEntries;
    views.dataSettings.clearOnOverflow = settings.clearOnOverflow;
    views.dataSettings.searchDups = settings.searchDups;
    views.serialSettings.formatSerialNo = settings.formatSerialNo;
    views.bigCounter.showNumReads = settings.showNumReads;
    views.sounds.soundOn = settings.sound;
}

// Called from the initializer of userScheduleHost while TavroApp is still being built. It only
// stores callbacks and reads no state itself.
KelvoScheduleHost::Services TavroApp::userScheduleServices()
{
    KelvoScheduleHost::Services s;
    s.busMode = [this] { return connection.state.busMode; };
    // The frame goes out as it stands: sendAsciiCommand would stop the
    // schedule that sends it.
    s.sendAsciiFrame = [this](const QString &text) { commandSender.sendAsciiFrame(text); };
    s.destinationMenuHighestIndex = [this] {
        // Four menu entries give 3; an empty menu gives -1, so callers must allow for a negative
        // result.
        return int(connection.dstMenu().entries().size()) - 1;
    };
    s.destinationMenuAddress = [this](int index) {
        // Kept as an int so that a negative result can be recognised before the cast: -1 turned
        // directly into a quint8 would be address 255. A negative result selects the bus control's
        // current destination instead.
        const int address = connection.dstMenu().address(index);
        return quint8(address < 0 ? connection.dc().txDST() : address);
    };
    s.startReplyClock = [this] { replyClock.startUhr(true); };
    return s;
}
