#pragma once

#include "AsciiReplies.h"
#include "AutoLog.h"
#include "AutoLogSendLog.h"
#include "BusDevices.h"
#include "BusReplyDispatcher.h"
#include "CHob.h"
#include "CIniFile.h"
#include "CParameterFile.h"
#include "CSender.h"
#include "CancelState.h"
#include "ComPortMap.h"
#include "ComPortMapEnumerator.h"
#include "ComPortMenus.h"
#include "CommandLine.h"
#include "CommandSender.h"
#include "ConfigReplies.h"
#include "ConnectionServices.h"
#include "DiagnosticsWindowsAndEpc.h"
#include "EpcWrite.h"
#include "KelvoScheduleHost.h"
#include "KeyState.h"
#include "KeyStateReaderKeys.h"
#include "LinkStarter.h"
#include "LogClock.h"
#include "MainConnection.h"
#include "MainSettings.h"
#include "MimicTable.h"
#include "ModEpc.h"
#include "ModFehlerAnzeigen.h"
#include "MsgBox.h"
#include "PlainAsciiPort.h"
#include "QtUserScheduleTimer.h"
#include "ReaderCommands.h"
#include "ReaderConfiguration.h"
#include "ReaderOptions.h"
#include "ReaderReplyFlags.h"
#include "ReaderState.h"
#include "ReaderStatusPanel.h"
#include "RegistryStore.h"
#include "ReplyClock.h"
#include "ReplyParserSet.h"
#include "ReplySettings.h"
#include "ReplyWiring.h"
#include "RoutingPanelModel.h"
#include "SarnUsbConnectFlow.h"
#include "SendWait.h"
#include "SerialNumberLists.h"
#include "StatusReplies.h"
#include "StelvaneSettings.h"
#include "TagReplies.h"
#include "TavroViews.h"
#include "TcpConnectWindows.h"
#include "TimeoutTimer.h"
#include "UsbBaudConverter.h"
#include "UsbRadioDll.h"
#include "UsbRadioPort.h"
#include "UserCommandHistory.h"
#include "UserPaths.h"
#include "UserScheduler.h"
#include "VersionReply.h"
#include "WindowRegistry.h"
#include "Windows.h"
#include "modDebugOutput.h"
#include "modGetReadersProgramming.h"
#include "modHob.h"
#include "modSarn.h"
#include "modTagBoxes.h"
#include "modTarnellWeb.h"
#include "modUSB.h"
#include "modZub.h"

#include <QString>

class WaitClock;

// Flags that start-up sets from the command line and the start-options
// dialog and that the menus read.
struct StartFlags
{
    bool bSkipSplashScreen = false;   // "-nologo"
    bool bEnableDowserWindow = false; // "-dowser"
    bool fftAllowed = false;          // "-fft" or the start option
    bool tagCaptureMenuAllowed = false;
    bool useComportNames = true; // [Options] "ComportNames"
    // The start-options dialog's choices; false when it was never shown.
    bool startOptionsTcpServer = false;
    bool startOptionsFFTallowed = false;
    // "-mirsekvoto": the UHF settings window starts at access level 7.
    bool accessLevelSwitch = false;
};

// The program-wide objects of Tavro, owned by the application and handed to
// whoever needs them; tests build fresh ones. Member names are the names the
// rest of the program knows these values by.
class TavroApp
{
public:
    // `fileVersionText` is the program's "a.b.c.d"; boxes go through
    // `presenter`; every wait of the program runs on `clock` (none: the
    // steady clock).
    explicit TavroApp(const CommandLine &commandLine, const QString &fileVersionText,
                      MsgBox::Presenter presenter = MsgBox::defaultPresenter(),
                      const WaitClock *clock = nullptr);

    CommandLine commandLine;
    QString fileVersionText;
    MsgBox::Presenter presenter;
    const WaitClock *clock;

    CancelState cancel; // cancelRequested
    CIniFile iniFile;   // the program's settings file
    modDebugOutput debugOutput;
    CSender broadcaster;
    KeyState keyState;
    RegistryStore registry;
    Windows windows;
    LinkStarter linkStarter;
    modTarnellWeb webLinks;

    StartFlags startFlags;
    MainSettings settings;

    // The USB radio access: the library, the radio's settings and reset
    // procedure, the connect flow, and the radio as the bus control's USB
    // transport sees it.
    UsbRadioDll usbLibrary;
    modSarn sarn;
    modUSB usb;
    UsbRadioPortOf<modSarn> usbRadio{sarn};
    SarnUsbConnectFlow usbFlow;

    // What the connection handling and the reader commands ask of the main
    // window.
    ConnectionServices connectionServices{*this};
    // AutoLog and the log files (MDIForm1.logData forwards to it); the bus
    // controls' send path reaches it through autoLogSendLog.
    AutoLog autoLog{iniFile, userpaths::programDir(), LogClock::system()};
    AutoLogSendLog autoLogSendLog{autoLog};
    // The serial ports by COM number, shared by the Port menu and the ports.
    ComPortMap comPortMap;
    // The COM entries of the Port menus, listed from the map without opening
    // a port.
    ComPortMapEnumerator comPortEnumerator{comPortMap};
    ComPortMenus comPortMenus{comPortEnumerator, iniFile};
    // "TCP/UDP...": the connect dialogs as windows.
    TcpConnectWindows tcpWindows{iniFile};
    // Whether the reply handler runs, for the main bus control; it reads
    // readerState, which is built with the connection.
    ReaderReplyFlags replyFlags{readerState};
    // The main window's connections: the main bus (dc, one KelvoBus), the
    // auxiliary port, the plain serial port cp, connectionType and busMode.
    MainConnection connection;
    // The reader command and reply state; its busMode is the connection's.
    ReaderState readerState{connection.state.busMode};

    // The reader command road: every command leaves through commandSender
    // (bus frames on dc, ASCII lines on cp), the reply clock times it.
    ReplyClock replyClock{readerState, nullptr, clock};
    PlainAsciiPort asciiPort{connection.cp()};
    KeyStateReaderKeys readerKeys{keyState};
    CommandSender commandSender;
    ReaderCommands readerCommands;
    SendWait sendWait;
    TimeoutTimer timeoutTimer{readerState};

    // The devices on the bus: numbered messages (plugged into dc), polling
    // slots, detection list, recent scans, quick detection, configure reader.
    UsbBaudConverterOf<modSarn> usbBaudConverter{sarn};
    // The concentrator's configuration (MDIForm1.hob) and the module that
    // reads and writes it; its one-byte request also tells the message
    // numbering a device's burst length.
    CHob hob;
    modHob hobConfig{hob, commandSender};
    BusDevices busDevices{commandSender, readerCommands, hobConfig};

    // The tag capture table; the data window's serial numbers are counted
    // into it.
    modTagBoxes tagBoxes;
    // The views: monitor, status line, data window, read counter, sounds.
    TavroViews views;
    // Copies the loaded settings into the views (after every settings load).
    void applyViewSettings();
    // After a load and after every change of a setting that the reply
    // handlers, the monitor or the status line read: they act on the new
    // value at once.
    void applySettings();

private:
    void wireViews();

public:
    // The reply side: every reply of the reader reaches its parser through
    // the dispatchers (bus replies from dc, ASCII replies from cp), which
    // replyWiring attaches; the roles the replies need are answered by
    // their owners (views, busDevices, readerConfiguration,
    // uhfConfiguration, diagnosticsAndEpc).
    ReplySettings replySettings;
    MimicTable mimicTable; // [Mimicry]
    ReaderStatusPanel readerStatusPanel;
    VersionReply versionReply{readerState, replySettings};
    TagReplies tagReplies{readerState, replySettings};
    ConfigReplies configReplies{readerState};
    StatusReplies statusReplies{readerState};
    modGetReadersProgramming readerProgramming{readerState};
    ReplyParserSet replyParsers{{&configReplies, &statusReplies, &readerProgramming}};
    BusReplyDispatcher busReplyDispatcher{readerState, replyClock, replySettings};
    AsciiReplies asciiReplies{readerState, replyClock, replySettings};
    // The SGTIN-96 codec with the last decoded EPC, and the texts the EPC
    // write window sent last (kept for the run).
    modEPC::ModEpc modEpc;
    modEPC::WriteEpcTexts writeEpcTexts;
    // What the replies ask of the diagnostics windows (while the main window
    // has them) and the EPC decoding.
    DiagnosticsWindowsAndEpc diagnosticsAndEpc{modEpc, [this] { return settings.showAscii; }};
    // The reader error boxes, in the main window's message window (the
    // reply wiring hands it in).
    ModFehlerAnzeigen readerErrorBoxes{readerState, nullptr, presenter};
    // The single windows by name; their owners add them.
    WindowRegistry windowRegistry{[this](const QString &line) { debugOutput.debugPrint(line); }};
    ReplyWiring replyWiring{*this};
    // The HF/LF reader configuration register and its settings window's
    // state; the configuration and version replies reach it directly.
    ReaderConfiguration readerConfiguration;
    // [ReaderOptions]: what the reader's ASCII replies carry; loaded with the
    // settings, edited in the reader options window.
    ReaderOptions readerOptions;
    // The UHF reader family's register image (CZub); the configuration
    // replies, the version handling and the reader commands reach it
    // directly.
    modZub uhfConfiguration{readerState.identity, commandSender};
    // The one parameter file its users share; the main window hands it its
    // file dialogs.
    CParameterFile parameterFile;

    // The splash is open; start-up waits while it is.
    bool aboutBoxLoaded = false;
    // Set near the end of the load sequence; resizes act only afterwards.
    bool loadComplete = false;
    // Stelvane's program file, found at start.
    QString stelvanePath;
    bool stelvaneAvailable = false;

    // The main window's lists of serial numbers (tag dialogs, data window).
    SerialNumberLists serialNumberLists;
    // A serial number read: to the top of the tag dialogs' list; code 1 goes
    // out when it is new there, code 2 always (the dialogs' auto refresh).
    void addSerialNumber(const QString &serialHex, int tagType);
    // The main window's history of data texts written to transponders
    // (newest first); it lives while the program runs. (The write dialog's
    // last data text is kept in its settings record.)
    QStringList lbProgData;
    // Which window opened the shared context popup: 1 data window,
    // 2 monitor, 3 reader status window, 4 big counter.
    qint16 popUpContext = 0;

    // The user commands. The scheduler sends the lists of the user buttons
    // and the Command Builder on timerUser; every send of the command
    // library stops it (connectionServices.stopUserSchedule), and with the
    // stress test on the bus reply handler re-arms it after each reply.
    QtUserScheduleTimer timerUser{[this] { userScheduler.userTimerTick(); }};
    KelvoScheduleHost userScheduleHost{connection.dc(), userScheduleServices()};
    UserScheduler userScheduler{userScheduleHost, timerUser};
    // The Command Builder's history (lbUserCommand).
    UserCommandHistory userCommandHistory;
    // [Stelvane]: how the configuration program is started.
    StelvaneSettings stelvaneSettings;
    // The routing panel's logic over readerState.routing (routingEnabled,
    // remoteAddress), which the command sender copies into dc.
    RoutingPanelModel routingPanel{readerState.routing, true};

private:
    KelvoScheduleHost::Services userScheduleServices();
};
