#pragma once

#include <QByteArray>
#include <QString>

struct CancelState;
class CSender;
class HobConfiguration;
class EnablingRules;
class KelvoComm;
class modDebugOutput;
class MimicTable;
class BusDeviceReplies;
class ReaderConfigWindow;
class ReaderReplyHost;
class ReaderStatusLine;
class ReaderStatusWindowOption;
class RegionStep;
class ReplySingleWindows;
class SendWait;
class UhfConfigReplies;
struct BusReply;
struct ReaderState;
struct ReplySettings;

// The version reply: turns it into the reader identity, builds the version
// line, puts it where the request came from (status bar, polling window,
// quick device detection), asks Gen2 readers for their region first and
// applies the device type to the windows.
class VersionReply
{
public:
    struct Services
    {
        // The main window's version label and tip.
        ReaderReplyHost *host = nullptr;
        ReaderStatusLine *statusLine = nullptr;
        modDebugOutput *trace = nullptr;
        // Code 3 when a version was shown.
        CSender *broadcaster = nullptr;
        EnablingRules *rules = nullptr;
        // The windows that do not fit the reader type, and the reader status
        // window option.
        ReplySingleWindows *windows = nullptr;
        ReaderStatusWindowOption *statusWindow = nullptr;
        HobConfiguration *hob = nullptr;
        RegionStep *regionStep = nullptr;
        const MimicTable *mimic = nullptr; // none: no substitution
        // The region request's send-and-wait, bus control and cancel flag.
        SendWait *wait = nullptr;
        KelvoComm *dc = nullptr;
        CancelState *cancel = nullptr;
        // The detection run and quick detection that hear the version.
        BusDeviceReplies *devices = nullptr;
        // The reader settings window and the UHF register image, told the
        // device type.
        ReaderConfigWindow *readerConfig = nullptr;
        UhfConfigReplies *uhf = nullptr;
    };

    // The region request: parameter block 0x8F, region 0x41.
    static constexpr quint8 RegionBlock = 0x8F;
    static constexpr quint8 RegionQuery = 0x41;
    static constexpr int ParameterCommand = 9;
    static constexpr int VersionReceivedCode = 3;
    static constexpr int VersionSound = 16;

    VersionReply(ReaderState &state, const ReplySettings &settings);
    void setServices(const Services &services) { m_services = services; }

    // A bus version reply (code 2); `bootLoader` when its error byte said
    // the boot loader runs.
    void versionanzeigenKELVO(const BusReply &reply, bool bootLoader);
    // An ASCII version reply: the text after "V".
    void versionAnzeigen(const QString &text);
    // Shows a version line in the status bar and applies the device type.
    void versionsAnzeige(const QString &line);
    // The region step: asks the reader for its region (up to 1 s) and shows
    // the version line with it.
    void queryRegionCode();
    // The bus reply dispatcher hands every parameter reply (code 9) here.
    void noteParameterReply(const QByteArray &data) { m_parameterReply = data; }

private:
    void showAck(bool bootLoader);
    void showVersionLine(const QString &line, bool bootLoader);
    void unloadFormsForDeviceType();
    QString serialSuffix() const;

    ReaderState &m_state;
    const ReplySettings &m_settings;
    Services m_services;
    // The version label's caption at the last versionsAnzeige.
    QString m_lastCaption;
    QByteArray m_parameterReply;
};
