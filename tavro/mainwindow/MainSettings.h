#pragma once

#include "BusLinkSettings.h"
#include "TagOpSettings.h"

#include <QString>
#include <QtGlobal>

#include <functional>

class CIniFile;
class CommandLine;
class modDebugOutput;
class modTcpSettings;

// What the main settings loader hands on to the parts of the program that
// own a section of the settings file. Each call reads that section at its
// place in the fixed order.
class SettingsSections
{
public:
    virtual ~SettingsSections() = default;
    // [Kelvo] "dst", "src", "settings" into the bus controls; the destination
    // menu from "dst" and the "dst*" keys.
    virtual void loadKelvoSettings() = 0;
    virtual void buildDstMenu() = 0;
    // [Winsock], with "-localport:".
    virtual modTcpSettings &tcpSettings() = 0;
    // The bus control's keys read by the loader, and the message counters
    // reset after [MsgCountHandler] is read.
    virtual void applyBusLinkSettings(const BusLinkSettings &settings) = 0;
    virtual void resetMsgCounter() = 0;
    // "use &BCC" checked (never unchecked by the loader).
    virtual void checkBcc() = 0;

    // Loaders of later subsystems; each reads its own section.
    virtual void loadKillTagSettings() {}
    virtual void loadAutoLogSettings() {}
    virtual void loadMimicTable() {}
    virtual void loadStelvaneSettings() {}
    virtual void loadWebLinks() {}
};

// [Http]: the small file server's settings with their switches.
struct HttpSettings
{
    static constexpr qint16 DefaultPort = 80;
    bool server = false;           // "Server", or "-httpserver"
    qint16 httpPort = DefaultPort; // "httpPort", or "-httpport:" (low 15 bits)
    bool writeLog = false;
    QString textToReplaceInFiles = QStringLiteral("*hier*stehen*tavro*daten*");
    // "ServerAddress": the address the server listens on. The loopback
    // interface unless the settings widen it: the server hands out files of
    // the program folder to whoever connects.
    QString serverAddress = QStringLiteral("127.0.0.1");
};

// The main settings of the program's settings file, held from one load to the
// next; the program reads these values, not the file. `LoadIniSettings` reads
// the keys in their fixed order (the order matters: reads of a reloaded file
// replace what the command line set, and some loaders write keys back).
struct MainSettings
{
    static constexpr qint16 DefaultMaxNumBlocks = 18;
    static constexpr qint32 MaxTimerInterval = 65535;

    // Rows in file order.
    BusLinkSettings busLink;
    qint16 startComPort = 1; // [Options] "port"
    bool bcc = false;
    bool showToolbar = true;
    bool showToolbarLogo = true;
    bool showLargeIcons = true;
    bool showMonitor = true;
    bool showPollingWindow = false;
    bool showStatusInMonitor = false;
    bool showTimeInMonitor = false;
    bool showSerialNumberInVersion = true;
    bool showReaderStatusWindow = false;
    bool showShortCuts = false;
    bool sound = false;
    bool showErrorBox = false;
    bool showSuccessBox = false;
    bool monitorShowTooltip = false; // [Monitor] "ShowTooltip"
    bool showVersionTip = true;
    bool bigCounter = false; // [DataWindow] "BigCounter"
    // The transponder dialogs' records ([ReadSettings], [WriteSettings],
    // [SecuritySettings], [AfiSettings], [UHF tag read], [UHF tag write]) and
    // the Gen2 options, loaded in one step.
    transponder::TagOpSettingsSet tagOps;
    bool showAscii = false;
    bool showEpcNumbers = true;
    bool dataType0Like1 = true;
    bool busMode = true; // [Options] "Kelvo"
    bool showLogSuccess = true;
    qint32 monitorMaxLen = 10000;
    qint32 monitorEraseLen = 1000;
    qint32 resizeTimerInterval = 5;
    qint32 dataWindowMaxEntries = 1000;
    bool clearOnOverflow = false;
    bool searchDups = true;
    bool formatSerialNo = false;
    bool dataWindowShowError = true;
    bool dataWindowShowSuccess = true;
    qint16 numUserButtons = 16;
    qint16 userButtonsPerPage = 16;
    bool oldTagTypes = false; // [Boj]
    QString helpFile;
    QString tagLeftMessage = QStringLiteral(" <tag left>");
    qint16 stressInterval = 10;
    HttpSettings http;
    bool animateRouting = true;   // [RouterPanel]
    bool configureAlways = false; // [Hob]
    QString readFailed = QStringLiteral("[*read failed]");
    QString writeFailed = QStringLiteral("[*write failed]");
    QString writeSuccess = QStringLiteral("[write SUCCESS]");
    qint16 auxPort = 0;
    bool showNumReads = false; // [BigCounter]
    bool requestRegioncode = true;

    // Reads every row in order. `startOptionsTcpServer` is the start-options
    // dialog's server choice.
    void LoadIniSettings(CIniFile &ini, const CommandLine &commandLine, bool startOptionsTcpServer,
                         SettingsSections &sections, modDebugOutput &trace);

    // The server switch: "-server" or the start option switch the TCP server
    // bridge on; the client flag is set whatever the file says.
    static void applyServerSwitch(modTcpSettings &tcp, const CommandLine &commandLine,
                                  bool startOptionsTcpServer);
};
