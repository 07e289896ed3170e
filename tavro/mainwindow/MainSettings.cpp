/*
 * Loads the program's settings file into MainSettings in one fixed pass and lets command line
 * switches override some of the values. A small Reader fetches typed rows, each with its default,
 * while sections owned by other parts are read through SettingsSections at their place in the
 * order. Later steps build on earlier ones: one row's result serves as another's default, switches
 * are applied after the rows they override, and the bus link record is handed on once all its
 * fields are filled. From the middle of the load on, section loaders run under a guard that traces
 * a failure and continues.
 */
#include "MainSettings.h"

#include "CIniFile.h"
#include "CommandLine.h"
#include "modDebugOutput.h"
#include "modTcpSettings.h"
#include "utl.h"

#include <limits>

namespace {

const QString Options = QStringLiteral("Options");
const QString Kelvo = QStringLiteral("Kelvo");
const QString Monitor = QStringLiteral("Monitor");
const QString DataWindow = QStringLiteral("DataWindow");

// Keeps the low 15 bits, so the result lies in 0..32767: 1000 stays 1000, 40000 becomes 7232 and
// -1 becomes 32767.
constexpr qint32 MaxEntriesMask = 0x7FFF;
constexpr qint32 LowByteMask = 0xFF;
// Fifteen bits fit a qint16 without touching its sign, so a masked port cannot turn negative.
constexpr qint32 HttpPortMask = 0x7FFF;

// Reads the rows of one load; holds the file and the trace.
class Reader
{
public:
    // Both are kept as references, so a Reader must not outlive the load that created it.
    Reader(CIniFile &ini, modDebugOutput &trace)
        : m_ini(ini)
        , m_trace(trace)
    {}

    qint32 number(const QString &section, const QString &key, qint32 def) const
    {
        return m_ini.GetNumber(section, key, def);
    }
    bool boolean(const QString &section, const QString &key, bool def) const
    {
        // Truth is stored as a number: the default goes in as -1 or 0, and any non-zero value
        // reads as true, so 1 and -1 both switch an option on.
        return m_ini.GetNumber(section, key, def ? -1 : 0) != 0;
    }
    QString text(const QString &section, const QString &key, const QString &def) const
    {
        return m_ini.GetString(section, key, def);
    }
    // A 16-bit row: a number outside -32768..32767 does not fit; such a row
    // is traced and leaves `target` as it was. True when it fitted.
    bool int16(const QString &section, const QString &key, qint16 def, qint16 &target) const
    {
        const qint32 value = number(section, key, def);
        // Checked before narrowing, because the cast alone would turn 40000 into -25536 without
        // notice. The false return lets a caller pick its own fallback; callers that ignore it
        // keep the value held before the load, which on a reload need not be the default.
        if (value < std::numeric_limits<qint16>::min() ||
            value > std::numeric_limits<qint16>::max()) {
            m_trace.debugPrintF(QStringLiteral("LoadIniSettings: [%1] %2=%3 is no 16-bit number\n"),
                                section, key, value);
            return false;
        }
        target = qint16(value);
        return true;
    }
    // The transponder dialogs' records: a value that does not fit its
    // 16-bit field keeps the default and is traced.
    void tagOps(transponder::TagOpSettingsSet &set) const
    {
        // The loader returns the entries it rejected, and each gets its own trace line.
        for (const QString &rejected : mox::loadAllTagOpSettings(m_ini, set))
            m_trace.debugPrintF(QStringLiteral("LoadIniSettings: [%1] is no 16-bit number\n"),
                                rejected);
    }

private:
    CIniFile &m_ini;
    modDebugOutput &m_trace;
};

} // namespace

void MainSettings::applyServerSwitch(modTcpSettings &tcp, const CommandLine &commandLine,
                                     bool startOptionsTcpServer)
{
    // This only ever switches the server on. Without the switch and the start option,
    // winsockServer keeps the value it already has.
    if (commandLine.server() || startOptionsTcpServer)
        tcp.winsockServer = true;
    tcp.winsockClient = true;
}

void MainSettings::LoadIniSettings(CIniFile &ini, const CommandLine &commandLine,
                                   bool startOptionsTcpServer, SettingsSections &sections,
                                   modDebugOutput &trace)
{
    Reader r(ini, trace);

    busLink.highBaudrates = r.boolean(Options, QStringLiteral("highBaudrates"), false);
    // A port number that does not fit falls back to the default port.
    if (!r.int16(Options, QStringLiteral("port"), 1, startComPort))
        startComPort = 1;
    bcc = r.boolean(Options, QStringLiteral("BCC"), false);
    if (bcc)
        sections.checkBcc();
    showToolbar = r.boolean(Options, QStringLiteral("ShowToolbar"), true);
    showToolbarLogo = r.boolean(Options, QStringLiteral("ShowToolbarLogo"), true);
    showLargeIcons = r.boolean(Options, QStringLiteral("ShowLargeIcons"), true);
    showMonitor = r.boolean(Options, QStringLiteral("ShowMonitor"), true);
    showPollingWindow = r.boolean(Options, QStringLiteral("ShowPollingWindow"), false);
    showStatusInMonitor = r.boolean(Options, QStringLiteral("ShowStatusInMonitor"), false);
    showTimeInMonitor = r.boolean(Options, QStringLiteral("ShowTimeInMonitor"), false);
    showSerialNumberInVersion =
        r.boolean(Options, QStringLiteral("ShowSerialNumberInVersion"), true);
    showReaderStatusWindow = r.boolean(Options, QStringLiteral("ShowReaderStatusWindow"), false);
    showShortCuts = r.boolean(Options, QStringLiteral("ShowShortCuts"), false);
    sound = r.boolean(Options, QStringLiteral("Sound"), false);
    showErrorBox = r.boolean(Options, QStringLiteral("ShowErrorBox"), false);
    showSuccessBox = r.boolean(Options, QStringLiteral("ShowSuccessBox"), false);
    monitorShowTooltip = r.boolean(Monitor, QStringLiteral("ShowTooltip"), false);
    showVersionTip = r.boolean(Options, QStringLiteral("ShowVersionTip"), true);
    bigCounter = r.boolean(DataWindow, QStringLiteral("BigCounter"), false);
    r.tagOps(tagOps);
    showAscii = r.boolean(Options, QStringLiteral("ShowAscii"), false);
    // Written back at once, so the key is present after every load.
    showEpcNumbers = r.boolean(Options, QStringLiteral("ShowEpcNumbers"), true);
    // Uses the same -1 and 0 that the boolean reader passes as defaults, so the value reads back
    // unchanged.
    ini.WriteNumber(Options, QStringLiteral("ShowEpcNumbers"), showEpcNumbers ? -1 : 0);
    sections.loadKillTagSettings();
    dataType0Like1 = r.boolean(Options, QStringLiteral("DataType0Like1"), true);
    // Here "Kelvo" is a key within [Options], not the section of that name which the constant
    // stands for.
    busMode = r.boolean(Options, QStringLiteral("Kelvo"), true);
    sections.loadKelvoSettings();
    sections.buildDstMenu();
    showLogSuccess = r.boolean(Options, QStringLiteral("ShowLogSuccess"), true);
    sections.loadAutoLogSettings();
    monitorMaxLen = r.number(Monitor, QStringLiteral("MaxLen"), 10000);
    monitorEraseLen = r.number(Monitor, QStringLiteral("EraseLen"), 1000);
    {
        // Only its presence matters here: a missing key gets the default
        // block count. A number that does not fit is the operator's to mend,
        // so it is traced and left in the file.
        qint16 maxNumBlocks = -1;
        // The default -1 doubles as the mark for a missing key, so a file that really holds -1 is
        // also given 18. The fit test comes first: a rejected number leaves maxNumBlocks at -1
        // too, and without that test it would be overwritten.
        if (r.int16(Options, QStringLiteral("MaxNumBlocks"), -1, maxNumBlocks) &&
            maxNumBlocks == -1)
            ini.WriteNumber(Options, QStringLiteral("MaxNumBlocks"), DefaultMaxNumBlocks);
    }

    // From here on a row that fails leaves its value as it was and the load
    // goes on.
    const auto guarded = [&](const char *row, const std::function<void()> &step) {
        // The step runs at once, inside this call. Whatever it changed before throwing stays
        // changed, and only exceptions derived from std::exception are stopped here.
        try {
            step();
        } catch (const std::exception &e) {
            trace.debugPrintF(QStringLiteral("LoadIniSettings: %1 failed: %2\n"),
                              QString::fromLatin1(row), QString::fromLocal8Bit(e.what()));
        }
    };

    const qint32 interval = r.number(Options, QStringLiteral("ResizeTimerInterval"), 5);
    // Out of range means 0, not the nearest limit: 65535 is kept, while 65536 and -1 both give 0.
    resizeTimerInterval = interval < 0 || interval > MaxTimerInterval ? 0 : interval;
    // Reduced to one byte before the cast: 257 becomes 1 and -1 becomes 255.
    busLink.baudrateChangeMode =
        quint8(r.number(Kelvo, QStringLiteral("BaudrateChangeMode"), 1) & LowByteMask);
    dataWindowMaxEntries =
        r.number(DataWindow, QStringLiteral("MaxEntries"), 1000) & MaxEntriesMask;
    clearOnOverflow = r.boolean(DataWindow, QStringLiteral("ClearOnOverflow"), false);
    searchDups = r.boolean(DataWindow, QStringLiteral("SearchDups"), true);
    formatSerialNo = r.boolean(DataWindow, QStringLiteral("FormatSerialNo"), false);
    dataWindowShowError = r.boolean(DataWindow, QStringLiteral("ShowError"), true);
    dataWindowShowSuccess = r.boolean(DataWindow, QStringLiteral("ShowSuccess"), true);
    busLink.pollImmidiateOnReply = r.boolean(Kelvo, QStringLiteral("PollImmidiateOnReply"), false);
    r.int16(Options, QStringLiteral("numUserButtons"), 16, numUserButtons);
    // Raised to at least 1 before the next row uses it as its default. With 24 buttons and no
    // "userButtonsPerPage" key a page holds 24; with 0 in the file and no such key both values end
    // up as 1.
    if (numUserButtons < 1)
        numUserButtons = 1;
    r.int16(Options, QStringLiteral("userButtonsPerPage"), numUserButtons, userButtonsPerPage);
    if (userButtonsPerPage < 1)
        userButtonsPerPage = 1;
    busLink.comTimeout = r.number(Kelvo, QStringLiteral("ComTimeout"), 500);
    busLink.txMode = r.number(Options, QStringLiteral("TxMode"), 1);
    oldTagTypes = r.boolean(QStringLiteral("Boj"), QStringLiteral("oldTagTypes"), false);
    helpFile = r.text(Options, QStringLiteral("HelpFile"), QString());
    tagLeftMessage =
        r.text(Options, QStringLiteral("TagLeftMessage"), QStringLiteral(" <tag left>"));
    r.int16(Options, QStringLiteral("StressInterval"), 10, stressInterval);

    // The tcpSettings call sits inside the step, so a failure in fetching the object is caught
    // along with one in reading the section.
    guarded("[Winsock]",
            [&] { sections.tcpSettings().loadWinsockSettings(ini, commandLine.line()); });
    // Has to follow the [Winsock] step, so that the switches have the last word over what the file
    // set. Being outside the guard, it also runs when that step failed.
    applyServerSwitch(sections.tcpSettings(), commandLine, startOptionsTcpServer);

    const QString Http = QStringLiteral("Http");
    http.server = r.boolean(Http, QStringLiteral("Server"), false);
    r.int16(Http, QStringLiteral("httpPort"), HttpSettings::DefaultPort, http.httpPort);
    http.writeLog = r.boolean(Http, QStringLiteral("WriteLog"), false);
    http.textToReplaceInFiles = r.text(Http, QStringLiteral("TextToReplaceInFiles"),
                                       QStringLiteral("*hier*stehen*tavro*daten*"));
    http.serverAddress = r.text(Http, QStringLiteral("ServerAddress"), QStringLiteral("127.0.0.1"));
    // Placed after the "Server" row, which would otherwise replace it. The switch can turn the
    // server on but not off.
    if (commandLine.contains(QStringLiteral("-httpserver")))
        http.server = true;
    const QString portSwitch = QStringLiteral("-httpport:");
    if (commandLine.contains(portSwitch)) {
        // -1 stands for no usable number and leaves the port from the file in force. Any other
        // value is cut to 15 bits: "-httpport:8080" gives 8080, whereas 40000 would give 7232.
        const qint32 port = utl::valueAfterKey(commandLine.line(), portSwitch, -1);
        if (port != -1)
            http.httpPort = qint16(port & HttpPortMask);
    }

    guarded("[Mimicry]", [&] { sections.loadMimicTable(); });
    busLink.clearComOnOpen = r.boolean(Options, QStringLiteral("ClearComOnOpen"), true);
    animateRouting =
        r.boolean(QStringLiteral("RouterPanel"), QStringLiteral("AnimateRouting"), true);
    configureAlways = r.boolean(QStringLiteral("Hob"), QStringLiteral("ConfigureAlways"), false);

    const QString MsgCount = QStringLiteral("MsgCountHandler");
    busLink.msgCountHandler = r.number(MsgCount, QStringLiteral("Handler"), 1);
    busLink.msgTimer = r.number(MsgCount, QStringLiteral("MsgTimer"), 100);
    busLink.msgBurstLen = r.number(MsgCount, QStringLiteral("MsgBurstLen"), 10);
    busLink.msgBurstLenAuto = r.boolean(MsgCount, QStringLiteral("MsgBurstLenAuto"), true);
    busLink.maxErrors = r.number(MsgCount, QStringLiteral("MaxErrors"), 250);
    // Runs once the counter rows above are read, but before the bus link record is handed over at
    // the end of the load.
    guarded("[MsgCountHandler]", [&] { sections.resetMsgCounter(); });

    const QString Messages = QStringLiteral("MessageStrings");
    readFailed = r.text(Messages, QStringLiteral("ReadFailed"), QStringLiteral("[*read failed]"));
    writeFailed =
        r.text(Messages, QStringLiteral("WriteFailed"), QStringLiteral("[*write failed]"));
    writeSuccess =
        r.text(Messages, QStringLiteral("WriteSuccess"), QStringLiteral("[write SUCCESS]"));
    guarded("[Stelvane]", [&] { sections.loadStelvaneSettings(); });
    r.int16(Options, QStringLiteral("auxPort"), 0, auxPort);
    guarded("[TarnellWeb]", [&] { sections.loadWebLinks(); });
    showNumReads = r.boolean(QStringLiteral("BigCounter"), QStringLiteral("ShowNumReads"), false);
    requestRegioncode = r.boolean(Options, QStringLiteral("RequestRegioncode"), true);

    // Kept last because busLink is filled piecemeal from the first row down to [MsgCountHandler].
    // An earlier call would hand over values left from the previous load for the rows still to
    // come.
    sections.applyBusLinkSettings(busLink);
}
