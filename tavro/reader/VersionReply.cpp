/*
 * Decodes version replies into m_state.identity and spreads the result to the windows. A bus reply
 * fills the identity and builds a line, which goes to a running polling run, to quick detection,
 * or to the normal display. For Gen2 devices with the region setting on, the display is put off: a
 * timer is started, and queryRegionCode later asks for the region and shows a line of its own.
 * ASCII, bus and region paths meet in versionsAnzeige, which reads the identity and therefore must
 * run after it has been filled. Services are optional pointers, checked before use.
 */
#include "VersionReply.h"
#include "AnsiCodec.h"

#include "BusDeviceReplies.h"
#include "BusReply.h"
#include "CSender.h"
#include "CancelState.h"
#include "EnablingRules.h"
#include "HobConfiguration.h"
#include "KelvoComm.h"
#include "MimicTable.h"
#include "ReaderConfigWindow.h"
#include "ReaderReplyHost.h"
#include "ReaderState.h"
#include "ReaderStatusLine.h"
#include "ReaderStatusWindowOption.h"
#include "RegionStep.h"
#include "ReplySettings.h"
#include "ReplySingleWindows.h"
#include "SendWait.h"
#include "UhfConfigReplies.h"
#include "modDebugOutput.h"
#include "modDevProps.h"
#include "modReaderName.h"

namespace {

// A version reply shorter than this is ignored.
constexpr int MinVersionBytes = 10;
// Device type 0x203C carries an 8-character model text in data bytes 10-17.
constexpr int ModelTextBytes = 18;
// The model text as the line reads it: characters 11 to 18 of the frame text
// from its sixth byte on (data bytes 10-17 of a reply without routing).
constexpr int ModelTextOffset = 5 + 10;
constexpr int ModelTextLength = 8;
// The serial number's last digits in the line.
constexpr int SerialDigits = 5;
constexpr double RegionWaitSeconds = 1.0;

QString hex2(int value)
{
    // Only the low byte is used, so 0x110 gives "10"; callers shift the high byte down first.
    return QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

// Needs an exact match of the whole text; 0 stands for any other model.
qint32 subTypeOf(const QString &model)
{
    if (model == QLatin1String("BOQ90H64"))
        return 1;
    if (model == QLatin1String("BOJ90H64"))
        return 2;
    if (model == QLatin1String("BOQ90EM2"))
        return 3;
    return 0;
}

} // namespace

VersionReply::VersionReply(ReaderState &state, const ReplySettings &settings)
    : m_state(state)
    , m_settings(settings)
{}

QString VersionReply::serialSuffix() const
{
    if (!m_settings.showSerialNumberInVersion)
        return QString();
    return QStringLiteral(" [#") + m_state.identity.serialNumberDec.right(SerialDigits) +
           QLatin1Char(']');
}

void VersionReply::versionanzeigenKELVO(const BusReply &reply, bool bootLoader)
{
    // A short reply leaves the identity and versionReceived untouched, so code waiting for a
    // version does not take it for an answer.
    if (reply.dataLength() < MinVersionBytes)
        return;
    ReaderIdentity &id = m_state.identity;
    m_state.flags.versionReceived = true;
    // -1 means the region is not known; only queryRegionCode puts a real code here.
    id.regionCode = -1;

    // Multi-byte fields come low byte first: serial number in bytes 0-3, type in 4-5, firmware in
    // 6-7, hardware in 8-9. Bytes 4 and 5 of 0x3C and 0x20 give type 0x203C.
    const int rawType = reply.byte(5) * 256 + reply.byte(4);
    id.deviceType = rawType;
    if (m_services.mimic) {
        // A result of 0 means no substitution. The rest of the program then works with the
        // substituted type, while deviceTypeHex below keeps the type the reader sent.
        if (const qint32 mimics = m_services.mimic->mimicTypeOf(rawType))
            id.deviceType = mimics;
    }
    if (id.deviceType != id.previousDeviceType) {
        if (m_services.trace)
            m_services.trace->debugPrint(QStringLiteral("new device type detected %1")
                                             .arg(QString::number(id.deviceType, 16).toUpper()));
        id.previousDeviceType = id.deviceType;
        // Stays set until versionsAnzeige has acted on it, so a change first seen during a polling
        // run or quick detection is not lost.
        id.deviceTypeChanged = true;
    } else if (id.deviceType == modDevProps::TypeBoj90 &&
               id.deviceSubType != id.previousDeviceSubType) {
        // The sub-type compared is the previous reply's: this reply's is
        // taken below, so a changed sub-type shows at the next reply.
        id.previousDeviceSubType = id.deviceSubType;
        id.deviceTypeChanged = true;
    }
    id.deviceTypeHex = hex2(reply.byte(5)) + hex2(reply.byte(4));
    // Major version in the high byte: bytes 6 and 7 of 0x10 and 0x01 give 0x0110, shown as V01.10.
    id.firmwareVersion = reply.byte(7) * 256 + reply.byte(6);
    id.hardwareVersion = reply.byte(9) * 256 + reply.byte(8);

    QString line = id.deviceTypeHex + QStringLiteral("-V") + hex2(reply.byte(7)) +
                   QLatin1Char('.') + hex2(reply.byte(6)) + QLatin1Char('-') + hex2(reply.byte(9)) +
                   QLatin1Char('.') + hex2(reply.byte(8));

    id.serialNumberHex =
        hex2(reply.byte(3)) + hex2(reply.byte(2)) + hex2(reply.byte(1)) + hex2(reply.byte(0));
    // Widened to unsigned before shifting, because a top byte of 0x80 or more would overflow an
    // int. Bytes 01 00 00 80 give 2147483649.
    const quint32 serial = quint32(reply.byte(3)) << 24 | quint32(reply.byte(2)) << 16 |
                           quint32(reply.byte(1)) << 8 | reply.byte(0);
    id.serialNumberDec = QString::number(serial);
    line += serialSuffix();

    // Only this branch sets the sub-type; other replies take the model name from the table.
    if (id.deviceType == modDevProps::TypeBoj90 && reply.dataLength() >= ModelTextBytes) {
        QByteArray modelBytes;
        for (int i = 0; i < ModelTextLength; ++i)
            modelBytes += char(reply.frame.byteAt(ModelTextOffset + i));
        const QString model = ansi::toText(modelBytes);
        line += QLatin1Char(' ') + model;
        id.deviceSubType = subTypeOf(model);
    } else {
        line += QLatin1Char(' ') + modReaderName::readerModelName(id.deviceType, id.regionCode);
    }
    if (bootLoader)
        line.prepend(QStringLiteral("BOOTLOADER!"));

    ReaderReplyHost *host = m_services.host;
    BusDeviceReplies *devices = m_services.devices;
    // The polling run is asked first and wins when both are active. Both branches return before
    // versionsAnzeige, so devices found in a search do not close windows or change the enabling
    // rules.
    if (devices && devices->pollingRunActive()) {
        if (host)
            host->setVersionLabel(line);
        showAck(bootLoader);
        devices->pollingShowVersion(id.deviceType, id.deviceSubType, id.serialNumberHex,
                                    id.serialNumberDec.right(SerialDigits), line);
        return;
    }
    if (devices && devices->quickSearchActive()) {
        devices->quickSearchAddDevice(id.deviceType, id.deviceSubType, reply.source(), line);
        return;
    }
    showVersionLine(line, bootLoader);
}

void VersionReply::showAck(bool bootLoader)
{
    if (m_services.statusLine)
        m_services.statusLine->showAck(bootLoader ? QStringLiteral("bootloader version received")
                                                  : QStringLiteral("version received"),
                                       VersionSound);
}

void VersionReply::showVersionLine(const QString &line, bool bootLoader)
{
    // Uses the type after substitution, so a reader that mimics a Gen2 device is asked for its
    // region too.
    const bool askRegion =
        m_settings.requestRegionCode && modDevProps::isGen2Device(m_state.identity.deviceType);
    if (askRegion && m_services.regionStep)
        m_services.regionStep->startRegionCodeTimer();
    showAck(bootLoader);
    if (askRegion)
        return; // the region step shows its own line
    versionsAnzeige(line);
    unloadFormsForDeviceType();
    if (m_services.broadcaster)
        m_services.broadcaster->send(VersionReceivedCode);
}

// The checks are independent, and one type may close several windows. The spectrum window survives
// only for its own type.
void VersionReply::unloadFormsForDeviceType()
{
    ReplySingleWindows *windows = m_services.windows;
    if (!windows)
        return;
    const qint32 type = m_state.identity.deviceType;
    if (modDevProps::isUhfFamily(type))
        windows->unloadWindow(ReplySingleWindows::Window::ReaderSettings);
    if (type != modDevProps::TypeSpectrum)
        windows->unloadWindow(ReplySingleWindows::Window::Spectrum);
    if (type == modDevProps::TypeClosesUhfWindows) {
        windows->unloadWindow(ReplySingleWindows::Window::ReadUhf2);
        windows->unloadWindow(ReplySingleWindows::Window::WriteUhf2);
    }
}

void VersionReply::versionsAnzeige(const QString &line)
{
    ReaderReplyHost *host = m_services.host;
    // Without a host nothing below runs, and deviceTypeChanged stays set for a later call.
    if (!host)
        return;
    ReplySingleWindows *windows = m_services.windows;
    const auto unload = [windows](ReplySingleWindows::Window window) {
        if (windows)
            windows->unloadWindow(window);
    };
    ReaderStatusWindowOption *statusWindow = m_services.statusWindow;
    ReaderIdentity &id = m_state.identity;
    host->setVersionLabel(line);
    // The rules are worked out again only for a new type; resetting the flag keeps repeated
    // version replies from doing it each time.
    if (id.deviceTypeChanged) {
        if (m_services.rules)
            m_services.rules->updateUiState();
        id.deviceTypeChanged = false;
    }
    const bool uhf = modDevProps::isUhfFamily(id.deviceType);
    if (id.deviceType == modDevProps::TypeConcentrator && m_services.hob)
        m_services.hob->setConcentratorFirmware(id.firmwareVersion);
    // Type 2026 keeps its noise monitor and status window option. Of the others, UHF readers pass
    // type and firmware to the register image, and the rest lose the status window option.
    if (!id.isReaderType2026()) {
        if (uhf) {
            if (m_services.uhf)
                m_services.uhf->setUhfConfigDevice(id.deviceType, id.firmwareVersion);
        } else if (statusWindow) {
            statusWindow->readerStatusWindowOptionOff();
        }
        unload(ReplySingleWindows::Window::NoiseMonitor);
    }
    // Must follow the block above, which may just have switched the option off.
    if (statusWindow)
        statusWindow->closeReaderStatusWindowWhenOff();
    ReaderConfigWindow *config = m_services.readerConfig;
    if (config)
        config->readerSettingsShowFilter(false);
    // Read back from the host and compared with the last caption, so settings already loaded stay
    // valid when the same reader answers again. Another serial number, firmware or region in the
    // line makes them invalid.
    const QString caption = host->versionLabel();
    if (caption != m_lastCaption) {
        if (config)
            config->readerSettingsMakeInvalid();
        m_lastCaption = caption;
    }
    // One of the two settings windows is always closed, since a reader uses either the UHF one or
    // the general one.
    if (uhf || id.deviceType == modDevProps::TypeSpectrum)
        unload(ReplySingleWindows::Window::ReaderSettings);
    else
        unload(ReplySingleWindows::Window::UhfSettings);
    if (host->mainWindowVisible() && m_settings.showVersionTip)
        host->popUpVersionTip(modReaderName::readerModelName(id.deviceType, id.regionCode));
}

// The text starts with six hexadecimal digits of firmware and four of device type: "000110203C"
// gives firmware 0x110 and type 0x203C. A part that is not hexadecimal becomes 0. Text under 10
// characters keeps the earlier identity but is still shown.
void VersionReply::versionAnzeigen(const QString &text)
{
    if (text.size() > 9) {
        bool ok = false;
        const uint firmware = text.mid(0, 6).toUInt(&ok, 16);
        m_state.identity.firmwareVersion = ok ? qint32(firmware) : 0;
        const uint type = text.mid(6, 4).toUInt(&ok, 16);
        m_state.identity.deviceType = ok ? qint32(type) : 0;
    }
    versionsAnzeige(text);
}

void VersionReply::queryRegionCode()
{
    ReaderIdentity &id = m_state.identity;
    // Reset first, so a request that fails or times out leaves the region unknown instead of
    // keeping an old code.
    id.regionCode = -1;
    if (m_services.wait && m_services.dc) {
        KelvoComm &dc = *m_services.dc;
        dc.setTxCMD(ParameterCommand);
        dc.msgBufferTx().Clear();
        dc.msgBufferTx().AppendByte(RegionBlock);
        dc.msgBufferTx().AppendByte(RegionQuery);
        if (m_services.cancel)
            m_services.cancel->cancelRequested = false;
        // Flag and stored data are both cleared before sending, otherwise an earlier parameter
        // reply could be taken for the region.
        m_state.flags.parameterReplyReceived = false;
        m_parameterReply.clear();
        m_services.wait->setAcceptedErrors({});
        // The data arrives through noteParameterReply during this wait and must be stored before
        // the flag ends it. The first byte has to repeat the block number, which rejects replies
        // for other parameter blocks; the second is the region.
        if (m_services.wait->sendOnceAndWait(m_state.flags.parameterReplyReceived,
                                             RegionWaitSeconds) &&
            m_parameterReply.size() >= 3 && quint8(m_parameterReply.at(0)) == RegionBlock)
            id.regionCode = quint8(m_parameterReply.at(1));
    }
    // Built from the stored identity, since the version reply is gone by now. It is shown even
    // without a region, so the user gets a version line in either case.
    const QString line = id.deviceTypeHex + QLatin1Char('-') + hex2(id.firmwareVersion >> 8) +
                         QLatin1Char('.') + hex2(id.firmwareVersion & 0xFF) + serialSuffix() +
                         QLatin1Char(' ') +
                         modReaderName::readerModelName(id.deviceType, id.regionCode);
    versionsAnzeige(line);
}
