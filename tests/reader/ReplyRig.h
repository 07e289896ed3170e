/*
 * Gives a test the reply handlers ready wired, with recording fakes for the windows and roles
 * around them. A reply enters at the dispatcher, which passes it on to the version handler or a
 * parser, and what the handlers then call on their surroundings ends up as text in the host's log.
 * The fake tag parser sits behind the dispatcher until useTagReplies() puts the real one there, so
 * that call has to come before the replies. AsciiReplies is wired on its own and is not among the
 * dispatcher's services. The handlers get pointers to members of the rig, so the rig must stay
 * where it was built.
 */
#pragma once

#include "AsciiReplies.h"
#include "BusDeviceReplies.h"
#include "BusReply.h"
#include "BusReplyDispatcher.h"
#include "CSender.h"
#include "DiagnosticsAndEpc.h"
#include "EnablingRules.h"
#include "HobConfiguration.h"
#include "KelvoSendLog.h"
#include "MimicTable.h"
#include "PlotWindow.h"
#include "ReaderConfigWindow.h"
#include "ReaderReplyHost.h"
#include "ReaderReplyParsers.h"
#include "ReaderRig.h"
#include "ReaderStatusWindowOption.h"
#include "RegionStep.h"
#include "ReplyDataWindow.h"
#include "ReplySettings.h"
#include "ReplySingleWindows.h"
#include "StressTestTimer.h"
#include "TagReplies.h"
#include "UhfConfigReplies.h"
#include "VersionReply.h"
#include "modDebugOutput.h"

#include <QRegularExpression>
#include <QStringList>

#include <functional>

// The main window and the roles around it as the reply handlers see them:
// every call in one log.
class FakeReplyHost : public ReaderReplyHost,
                      public KelvoSendLog,
                      public StressTestTimer,
                      public EnablingRules,
                      public ReplySingleWindows,
                      public ReaderStatusWindowOption,
                      public HobConfiguration,
                      public RegionStep,
                      public PlotWindow,
                      public ReplyDataWindow,
                      public BusDeviceReplies,
                      public ReaderConfigWindow,
                      public UhfConfigReplies,
                      public DiagnosticsAndEpc
{
public:
    // One list serves every role, so a test can also check the order of calls across roles. An
    // entry is a fixed word followed by the arguments; changing a word or the spacing breaks the
    // tests that compare it.
    QStringList calls;
    bool visible = true;
    // These two flags are what pollingRunActive() and quickSearchActive() answer; a test sets them
    // before the reply comes.
    bool pollingRun = false;
    bool quickSearch = false;
    // Written by setVersionLabel() and handed back by versionLabel(), so a handler that extends
    // the line finds its earlier text, as it does when the region is added.
    QString label;

    bool mainWindowVisible() const override { return visible; }
    void showUnexpectedData(const QString &hex) override { calls << "unexpected " + hex; }
    void logData(const QString &line, bool) override { calls << "log " + line; }
    bool autoLogOn() const override { return true; }
    int logFlags() const override { return 0; }
    QString byteDelimiter() const override { return QString(); }
    QString txMarker() const override { return QString(); }
    bool busPollingRunning() const override { return false; }
    void retriggerPolling() override { calls << "retriggerPolling"; }
    bool stressTestRunning() const override { return false; }
    void restartUserTimer(int ms) override
    {
        calls << QStringLiteral("restartUserTimer %1").arg(ms);
    }
    void showBusErrorLine(const QString &line) override { calls << "busError " + line; }
    bool readerTestOpen() const override { return true; }
    void readerTestFinished() override { calls << "readerTestFinished"; }
    void showPlot(const QByteArray &data) override { calls << "plot " + data.toHex(' '); }
    void dataToList(const QString &line) override { calls << "data " + line; }
    void dataAddItem(const QString &line) override { calls << "item " + line; }
    void showSerialNumber(int tagType, const QString &serial, const QString &suffix) override
    {
        // The suffix follows the serial number without a space, as in "serial 4
        // E0040A0B0C0D0E0F{50/3}". Both texts go into one arg() call, so a percent sign in the
        // first is not taken for a place marker.
        calls << QStringLiteral("serial %1 %2%3").arg(tagType).arg(serial, suffix);
    }
    // Knows a single prefix: "E004" gives family 3, anything else 0.
    int uidPrefixToFamily(const QString &prefix) const override { return prefix == "E004" ? 3 : 0; }
    void playEventSound(int event) override { calls << QStringLiteral("sound %1").arg(event); }
    void showReaderSettingsWindow() override { calls << "readerSettingsWindow"; }
    bool configSnrOption() const override { return snr; }
    void addSerialNumber(const QString &serial, int tagType) override
    {
        // The serial number comes first here and the tag type second, the reverse of the "serial"
        // entries.
        calls << QStringLiteral("addSerial %1 %2").arg(serial).arg(tagType);
    }
    // Returns the text the test has put into epc, whatever the tag, and leaves no entry in the
    // log.
    QString decodedEpcText(const TagRecord &) override { return epc; }
    // Counted instead of logged, so tests look at sweepReads and the log stays free of these
    // calls.
    void sweepTestNewRead() override { ++sweepReads; }
    QString epc;
    int sweepReads = 0;
    bool snr = false;
    void readerTestAddZubMessung() override { calls << "readerTestZub"; }
    bool hfDiagnosisOpen() const override { return false; }
    void hfDiagnosisMeasurement(const QByteArray &) override { calls << "hfDiagnosis"; }
    void showZubPowerTable(const QByteArray &) override { calls << "powerTable"; }
    bool sweepTestRunning() const override { return false; }
    void sweepNewSweap(int) override { calls << "sweepStep"; }
    void sweepStopTest(bool) override { calls << "sweepStop"; }
    bool tagFinderRunning() const override { return false; }
    void tagFinderPowerOff(int) override { calls << "finderOff"; }
    void tagFinderPowerStep(int) override { calls << "finderStep"; }
    void setMaxPendingMessages(int count) override
    {
        calls << QStringLiteral("maxPending %1").arg(count);
    }
    void showReaderConfigFromBytes(const QByteArray &) override { calls << "configBytes"; }
    void showReaderConfigFromHexText(const QString &) override { calls << "configText"; }
    void unloadReaderSettings() override { calls << "unloadReaderSettings"; }
    // Answers false without an entry, so a test cannot see from the log that it was asked.
    bool zubConfigReceived(const QByteArray &) override { return false; }
    void showZubSettings() override { calls << "zubSettings"; }
    bool configurationEnable() const override { return false; }
    QString versionLabel() const override { return label; }
    void setVersionLabel(const QString &line) override
    {
        label = line;
        calls << "label " + line;
    }
    void popUpVersionTip(const QString &model) override { calls << "tip " + model; }
    void updateUiState() override { calls << "updateUiState"; }
    // The window is logged as the number of its enum value, so reordering that enum changes the
    // expected entries.
    void unloadWindow(Window w) override { calls << QStringLiteral("unload %1").arg(int(w)); }
    void setUhfConfigDevice(qint32 type, qint32 fw) override
    {
        // Both numbers are logged in lower-case hex without a prefix: type 0x20D5 appears as
        // "20d5".
        calls << QStringLiteral("uhfConfig %1 %2").arg(type, 0, 16).arg(fw, 0, 16);
    }
    void setConcentratorFirmware(qint32 fw) override
    {
        calls << QStringLiteral("hobFirmware %1").arg(fw, 0, 16);
    }
    void hobConfigReceived(const QByteArray &d, int p) override
    {
        // Logs the number of bytes, not their content: four bytes with p = 1 give "hob 4 1".
        calls << QStringLiteral("hob %1 %2").arg(d.size()).arg(p);
    }
    void requestHobConfiguration() override { calls << "requestHobConfiguration"; }
    void readerStatusWindowOptionOff() override { calls << "statusOptionOff"; }
    void closeReaderStatusWindowWhenOff() override { calls << "applyStatusWindow"; }
    void readerSettingsShowFilter(bool on) override
    {
        // A bool becomes a digit here, so the entries are "filter 1" and "filter 0".
        calls << QStringLiteral("filter %1").arg(on);
    }
    void readerSettingsMakeInvalid() override { calls << "makeInvalid"; }
    void startRegionCodeTimer() override { calls << "regionTimer"; }
    bool pollingRunActive() const override { return pollingRun; }
    bool quickSearchActive() const override { return quickSearch; }
    void pollingShowVersion(qint32 type, qint32 sub, const QString &hex, const QString &dec5,
                            const QString &line) override
    {
        // The type is in hex, sub in decimal. The three texts are filled in together, so a percent
        // sign in one cannot disturb the next.
        calls << QStringLiteral("polling %1 %2 %3 %4 %5")
                     .arg(type, 0, 16)
                     .arg(sub)
                     .arg(hex, dec5, line);
    }
    void quickSearchAddDevice(qint32 type, qint32 sub, int src, const QString &line) override
    {
        // The free text comes last in the chain; an earlier place would let a percent sign in it
        // catch a later argument.
        calls << QStringLiteral("quick %1 %2 %3 %4").arg(type, 0, 16).arg(sub).arg(src).arg(line);
    }

    // The calls that start with `prefix`.
    QStringList only(const QString &prefix) const
    {
        // The prefix is escaped, so brackets or dots in it match literally. A trailing space
        // narrows the result: "hob" also finds "hobFirmware 123", while "hob " does not.
        return calls.filter(QRegularExpression("^" + QRegularExpression::escape(prefix)));
    }
};

// Stands for two services of the dispatcher at once, the reader parsers and the tag parsers. It
// keeps its own log, so the order between its entries and those of the host is not recorded.
class FakeParsers : public ReaderReplyParsers, public ReaderTagReplies
{
public:
    QStringList calls;
    // Lets a test act in the middle of a multi-tag reply. It runs after the entry is logged, and
    // is tested first because calling an empty std::function throws.
    std::function<void(const BusReply &)> onMultiTag;

    void singleTagReply(const BusReply &r) override
    {
        calls << QStringLiteral("single %1").arg(r.dataLength());
    }
    void multiTagReply(const BusReply &r) override
    {
        calls << QStringLiteral("multi %1").arg(r.dataLength());
        if (onMultiTag)
            onMultiTag(r);
    }
    void securityStatusReply(const BusReply &) override { calls << "security"; }
    void afiWrittenReply(const BusReply &) override { calls << "afi"; }
    void showTagNumberWithStatus(const BusReply &, int code, bool error) override
    {
        // The code is in hex and the flag a digit: 0x8F with an error gives "tagNumber 8f 1".
        calls << QStringLiteral("tagNumber %1 %2").arg(code, 0, 16).arg(error);
    }
    void dispatchParameterReply(const QByteArray &d, int o, int) override
    {
        calls << QStringLiteral("parameter %1 %2").arg(QString::fromLatin1(d.toHex(' '))).arg(o);
    }
    void uhfStatusReply(const QByteArray &d) override { calls << "uhfStatus " + d.toHex(' '); }
    void busStatusReply(const QByteArray &d) override { calls << "busStatus " + d.toHex(' '); }
    void dispatchChannelReply(const QByteArray &d) override { calls << "channels " + d.toHex(' '); }
    void asciiConfigReply(const QString &reply) override { calls << "asciiConfig " + reply; }
    void asciiStatusReply(const QString &reply) override { calls << "asciiStatus " + reply; }
};

// A reply as the bus control hands it over.
inline BusReply makeReply(int code, int err, const QByteArray &data, bool routed = false,
                          int err2 = 0)
{
    // The command is stored twice, as the reply's own code and in the frame's fields, and the two
    // must agree with each other.
    BusReply r;
    r.code = code;
    r.frame.fields.rxCMD = code;
    r.frame.fields.rxERR = err;
    r.frame.fields.rxERR2 = err2;
    r.frame.fields.RxRouting = routed;
    // The same address as the third byte of the raw frame below; change both together.
    r.frame.fields.rxSRC = 0x3F;
    r.frame.data = data;
    // The raw bytes repeat what the fields say: code 2, error 0 and one data byte 01 give fe 11 3f
    // 02 00 01. The casts keep the low eight bits. err2 and routed are set in the fields alone and
    // do not alter these bytes.
    r.frame.raw = QByteArray::fromHex("fe113f") + char(code) + char(err) + data;
    return r;
}

// The reply handlers wired to fakes on a loopback bus control.
struct ReplyRig
{
    // The members exist before this body runs, so their addresses can be handed out here in any
    // order. The step goes to the reader rig's clock.
    explicit ReplyRig(qint64 clockStep = 1)
        : rig(clockStep)
    {
        // The trace and the broadcaster write into the host's log.
        trace.debugOutputEnabled = true;
        // Sender and receiver are the same object in one thread, so the entry is written during
        // the emit and keeps its place among the other calls. The connection ends with the
        // broadcaster.
        QObject::connect(&broadcaster, &CSender::broadcast, &broadcaster, [this](qint16 code) {
            host.calls << QStringLiteral("broadcast %1").arg(code);
        });
        // The fake host fills most roles, while wait, bus control and cancel come from the reader
        // rig, so a version handler that sends and waits does so on the rig's bus control.
        version.setServices({.host = &host,
                             .statusLine = &rig.desk,
                             .trace = &trace,
                             .broadcaster = &broadcaster,
                             .rules = &host,
                             .windows = &host,
                             .statusWindow = &host,
                             .hob = &host,
                             .regionStep = &host,
                             .mimic = &mimic,
                             .wait = &rig.wait,
                             .dc = &rig.dc,
                             .cancel = &rig.cancel,
                             .devices = &host,
                             .readerConfig = &host,
                             .uhf = &host});
        // The fake parsers take both the parser and the tag role here, but the version handler is
        // the real one, so version replies have their full effect.
        dispatcher.setServices({.host = &host,
                                .statusLine = &rig.desk,
                                .log = &host,
                                .stressTest = &host,
                                .plot = &host,
                                .parsers = &parsers,
                                .tags = &parsers,
                                .version = &version,
                                .data = &host,
                                .devices = &host,
                                .diagnosticsAndEpc = &host});
        // Wired from the start, though the dispatcher does not know this parser until
        // useTagReplies() is called.
        tags.setServices({.data = &host, .statusLine = &rig.desk, .diagnosticsAndEpc = &host});
        // Here the host is the rig's desk and the fake host goes in as replyHost, unlike in the
        // calls above; look for the effects in both logs.
        ascii.setServices({.host = &rig.desk,
                           .replyHost = &host,
                           .trace = &trace,
                           .statusLine = &rig.desk,
                           .parsers = &parsers,
                           .version = &version,
                           .data = &host,
                           .readerConfig = &host});
    }

    // The order of the members matters. The handlers below take references to the rig's state, its
    // reply clock and the settings in their initialisers, so those must be built earlier, and they
    // are also destroyed later.
    ReaderRig rig;
    ReplySettings settings;
    MimicTable mimic;
    FakeReplyHost host;
    modDebugOutput trace{QStringLiteral("Reply"), [this](const QByteArray &bytes) {
                             QString line = QString::fromUtf8(bytes);
                             // The prefix is the name given to the trace plus a colon and a space,
                             // seven characters in all. Change the name and both the text and the
                             // count must follow. "Reply: abc" is logged as "trace abc"; a line
                             // without the prefix is kept whole.
                             if (line.startsWith(QStringLiteral("Reply: ")))
                                 line.remove(0, 7);
                             host.calls << "trace " + line;
                         }};
    CSender broadcaster;
    FakeParsers parsers;
    VersionReply version{rig.state, settings};
    BusReplyDispatcher dispatcher{rig.state, rig.replyClock, settings};
    AsciiReplies ascii{rig.state, rig.replyClock, settings};
    TagReplies tags{rig.state, settings};

    // The real tag-data parser behind the dispatcher instead of the fake.
    void useTagReplies()
    {
        // The full list is repeated because a field left out would start from its default, not
        // from the value given in the constructor. The one difference is the tag role, which now
        // points to the real parser; the other parser calls still go to the fake.
        dispatcher.setServices({.host = &host,
                                .statusLine = &rig.desk,
                                .log = &host,
                                .stressTest = &host,
                                .plot = &host,
                                .parsers = &parsers,
                                .tags = &tags,
                                .version = &version,
                                .data = &host,
                                .devices = &host,
                                .diagnosticsAndEpc = &host});
    }
};
