/*
 * Builds the reader commands and passes them to the command sender, as a bus command or as ASCII
 * text depending on the bus mode in the shared reader state. Most calls return once the command is
 * handed over; requestVersionAndWait instead waits for a flag in that state. Reading the
 * configuration builds on this wait, because the device type decides whether a bus command, the
 * concentrator module or the configuration program handles it. The window, host, key and settings
 * services are optional, and their part is skipped when they are absent.
 */
#include "ReaderCommands.h"

#include "CIniFile.h"
#include "CancelState.h"
#include "CommandSender.h"
#include "ConfigurationProgram.h"
#include "DiagnosticsAndEpc.h"
#include "HexPairs.h"
#include "HobConfiguration.h"
#include "KelvoComm.h"
#include "ReaderHost.h"
#include "ReaderKeys.h"
#include "ReaderState.h"
#include "ReaderWindows.h"
#include "UhfConfigReplies.h"
#include "WaitUntil.h"
#include "modDevProps.h"

namespace {

constexpr int kTriggerOn = 0xFF;
constexpr int kTriggerOff = 0x00;
constexpr int kRfOn = 0xFF;
constexpr int kRfOff = 0x00;
constexpr int kRfReset = 0x01;
constexpr int kOutputsOn = 0xFF;
constexpr int kOutputsOff = 0x00;
constexpr int kModeValue = 0x03;
constexpr int kResetBB = 0xBB;
constexpr int kSubSecurityStatus = 2;
constexpr int kSubAfi = 4;
constexpr int kVersionWaitMs = 1000;
// A 0x203C reader's serial numbers are three bytes.
constexpr int kBoj90SerialBytes = 3;

} // namespace

ReaderCommands::ReaderCommands(CommandSender &sender)
    : ReaderCommands(sender, Services())
{}

ReaderCommands::ReaderCommands(CommandSender &sender, const Services &services)
    : m_sender(sender)
    , m_services(services)
{}

// A code that is not listed gives an empty text, so a caller that displays the name must allow for
// that.
QString ReaderCommands::commandName(int code)
{
    switch (code) {
    case CmdVersion:
        return QStringLiteral("version");
    case CmdConfig:
        return QStringLiteral("config");
    case CmdPolling:
        return QStringLiteral("polling");
    case CmdSetOutputs:
        return QStringLiteral("set outputs");
    case CmdTagData:
        return QStringLiteral("tagdata");
    case CmdAntenna:
        return QStringLiteral("antenna");
    case CmdInventory:
        return QStringLiteral("inventory");
    case CmdReadTag:
        return QStringLiteral("read Tag");
    case CmdWriteTag:
        return QStringLiteral("write Tag");
    case CmdTrigger:
        return QStringLiteral("trigger");
    case CmdSecurityStatus:
        return QStringLiteral("security status");
    case CmdWriteAfi:
        return QStringLiteral("write AFI");
    case CmdTagFunctions:
        return QStringLiteral("tag functions");
    default:
        return QString();
    }
}

KelvoComm &ReaderCommands::dc()
{
    return m_sender.dc();
}
ReaderState &ReaderCommands::state()
{
    return m_sender.state();
}

// Without a key service no key counts as held, and the commands take their normal path.
bool ReaderCommands::keyHeld(int key) const
{
    if (!m_services.keys)
        return false;
    // Read twice: the first reading may report a press since the last
    // question, the second says whether it is held now.
    m_services.keys->isKeyDown(key);
    return m_services.keys->isKeyDown(key);
}

bool ReaderCommands::shiftHeld() const
{
    if (!m_services.keys)
        return false;
    // The first answer is discarded for the same reason as in keyHeld.
    m_services.keys->isShiftDown();
    return m_services.keys->isShiftDown();
}

// Outside bus mode an empty `ascii` means the command has no ASCII form, and nothing is sent.
void ReaderCommands::sendEither(int cmd, const QList<int> &data, const QString &ascii)
{
    if (state().busMode)
        m_sender.sendBusCommand(cmd, data);
    else if (!ascii.isEmpty())
        m_sender.sendAsciiCommand(ascii);
}

void ReaderCommands::softTriggerOn()
{
    if (state().busMode)
        busTriggerOn();
    else
        m_sender.sendAsciiCommand(QStringLiteral("+"));
}

void ReaderCommands::softTriggerOff()
{
    if (state().busMode)
        busTriggerOff();
    else
        m_sender.sendAsciiCommand(QStringLiteral("-"));
}

void ReaderCommands::requestReaderStatus()
{
    if (m_services.host)
        m_services.host->clearReaderStatus();
    // While the noise monitor is open the status window keeps its text; only the host's status is
    // cleared then.
    if (ReaderWindows *w = m_services.windows)
        if (w->statusWindowShown() && !w->noiseMonitorOpen())
            w->clearStatusWindowText();
    sendEither(CmdStatus, {}, QStringLiteral("D"));
}

void ReaderCommands::requestFreeChannels()
{
    if (!state().busMode)
        return;
    if (ReaderWindows *w = m_services.windows)
        if (w->statusWindowShown())
            w->clearFreeChannelsLabel();
    m_sender.sendBusCommand(CmdFreeChannels, {});
}

// Uses the same command code as requestFreeChannels; the one data byte sets this request apart.
void ReaderCommands::requestHfDiagnosis(quint8 b)
{
    if (state().busMode)
        m_sender.sendBusCommand(CmdFreeChannels, {b});
}

void ReaderCommands::requestVersion()
{
    if (ReaderHost *host = m_services.host) {
        host->versionsTipHide();
        host->clearVersionLabel();
    }
    if (!state().busMode) {
        m_sender.sendAsciiCommand(QStringLiteral("V"));
        return;
    }
    // Holding the 0 key sends this one request to address 0. The old destination is put back right
    // after the send, so a reader set to 5 is addressed as 5 again by the next command.
    const int savedDst = dc().txDST();
    if (keyHeld(Qt::Key_0))
        dc().setTxDST(0);
    m_sender.sendBusCommand(CmdVersion, {});
    dc().setTxDST(savedDst);
}

// Asks one address for its version without changing the selected one. It does not wait for the
// reply.
void ReaderCommands::requestVersionAt(int address)
{
    if (!state().busMode)
        return;
    if (m_services.host)
        m_services.host->clearVersionLabel();
    ReaderState &s = state();
    const int savedDst = dc().txDST();
    const quint16 savedRemote = s.routing.remoteAddress;
    // With routing on, the address wanted is the one behind the router, so only the remote address
    // changes and the bus destination stays. Otherwise the bus destination itself is replaced.
    if (s.routing.routingEnabled)
        s.routing.remoteAddress = quint16(address);
    else
        dc().setTxDST(address);
    m_sender.sendBusCommand(CmdVersion, {});
    // Both values are restored whichever was changed, so the two branches need no separate
    // clean-up.
    dc().setTxDST(savedDst);
    s.routing.remoteAddress = savedRemote;
}

// Returns no result: after a time-out or a cancel the caller goes on with the identity the state
// holds. To know whether an answer came, check versionReceived.
void ReaderCommands::requestVersionAndWait()
{
    ReaderState &s = state();
    // Cleared before the request goes out; clearing it afterwards could wipe out a reply that had
    // already arrived, and the wait would run to its end.
    s.flags.versionReceived = false;
    requestVersion();
    if (m_services.host)
        m_services.host->setBusyCursor(true);
    const bool *cancel = m_services.cancel ? &m_services.cancel->cancelRequested : nullptr;
    // appClosing ends the wait too, so that closing the program is not held up by a silent reader.
    waitUntil([&s] { return s.flags.versionReceived || s.appClosing; }, kVersionWaitMs, cancel,
              m_services.clock);
    if (m_services.host)
        m_services.host->setBusyCursor(false);
}

void ReaderCommands::setReaderMode(quint8 mode)
{
    m_sender.sendBusCommand(CmdMode, {mode});
}

void ReaderCommands::rfOn()
{
    sendEither(CmdAntenna, {kRfOn}, QStringLiteral("F1"));
}
void ReaderCommands::rfOff()
{
    sendEither(CmdAntenna, {kRfOff}, QStringLiteral("F2"));
}
void ReaderCommands::rfReset()
{
    sendEither(CmdAntenna, {kRfReset}, QStringLiteral("F3"));
}

void ReaderCommands::digitalOutputOn()
{
    sendEither(CmdSetOutputs, {kOutputsOn, modDevProps::outputsArgument()}, QStringLiteral("A0FF"));
}

void ReaderCommands::digitalOutputOff()
{
    sendEither(CmdSetOutputs, {kOutputsOff, modDevProps::outputsArgument()},
               QStringLiteral("A000"));
}

// Pads to at least two digits: 10 gives "L0A" and 255 gives "LFF". Larger numbers are not cut, so
// 256 gives "L100".
void ReaderCommands::sendAsciiL(int number)
{
    if (state().busMode)
        return;
    QString digits = QString::number(quint32(number), 16).toUpper();
    if (digits.size() < 2)
        digits.prepend(QLatin1Char('0'));
    m_sender.sendAsciiCommand(QStringLiteral("L") + digits);
}

void ReaderCommands::sendAsciiLAt0()
{
    if (!state().busMode)
        m_sender.sendAsciiCommand(QStringLiteral("L@0"));
}

void ReaderCommands::readParameters(int area)
{
    if (!state().busMode)
        return;
    // Shift skips the version request and the choice by device type, and sends the plain read
    // command at once.
    if (shiftHeld()) {
        m_sender.sendBusCommand(CmdConfig, {area, ConfigRead});
        return;
    }
    readParametersChecked(area);
}

void ReaderCommands::readParametersChecked(int area)
{
    if (!state().busMode)
        return;
    // Has to come before the device type is read, since every choice below depends on it.
    requestVersionAndWait();
    const qint32 type = state().identity.deviceType;
    ConfigurationProgram *stelvane = m_services.stelvane;
    // The UHF configuration window takes the older UHF readers' configuration
    // only; a Gen2 reader's configuration would find no window here, so it
    // is the configuration program's whatever the firmware allows.
    const bool gen2Only =
        modDevProps::isGen2Reader(type) && !modDevProps::inSet(modDevProps::olderUhfSet(), type);
    // All three must hold for a UHF reader to be read over the bus here: the configuration is
    // enabled, the type is a UHF reader, and it is not Gen2 only. A Gen2 reader that is also in
    // the older set still qualifies.
    const bool direct = m_services.uhf && m_services.uhf->configurationEnable() &&
                        modDevProps::isUhfReader(type) && !gen2Only;
    if (modDevProps::isUhfOrTypeA6(type) && !direct) {
        // These readers are configured through the configuration program.
        if (stelvane && stelvane->stelvaneAvailable()) {
            stelvane->startStelvane();
            return;
        }
        // Without a starter the request ends here. With one, the message is shown, and only an
        // operator who closes it with Shift held gets on to the bus command below.
        if (!stelvane || !stelvane->showConfigToolMissing())
            return;
    }
    // The concentrator's own module makes the requests, so `area` plays no part for it.
    if (type == modDevProps::TypeConcentrator) {
        if (m_services.hob)
            m_services.hob->requestHobConfiguration();
        return;
    }
    m_sender.sendBusCommand(CmdConfig, {area, ConfigRead});
}

// Calls the checked way directly, so holding Shift has no effect here, unlike in readParameters.
void ReaderCommands::readConfiguration()
{
    if (state().busMode)
        readParametersChecked(AreaConfiguration);
    else
        m_sender.sendAsciiCommand(QStringLiteral("GFF00"));
}

void ReaderCommands::resetToFactorySettings()
{
    sendEither(CmdConfig, {AreaConfiguration, ConfigFactory}, QStringLiteral("R"));
}

void ReaderCommands::resetReader()
{
    if (!state().busMode)
        return;
    // The command must go out before the host's USB procedure starts, because the procedure
    // follows the reset.
    m_sender.sendBusCommand(CmdReset, {});
    if (m_services.host && m_services.host->connectionType() == ConnectionUsb)
        m_services.host->usbResetProcedure();
}

void ReaderCommands::requestInventory()
{
    sendEither(CmdInventory, {0x00}, QStringLiteral("I"));
}

// The data is block count, tag type, first block, then the serial number: 2 blocks of type 1 from
// block 5 start 02 01 05. A TypeBoj90 reader gets the three bytes alone.
void ReaderCommands::busReadTag(const TagCommand &command)
{
    QByteArray data;
    data.append(char(command.blockCount));
    data.append(char(command.tagType));
    data.append(char(command.firstBlock));
    if (state().identity.deviceType != modDevProps::TypeBoj90)
        data.append(command.serialNumber);
    m_sender.sendBusCommandBytes(CmdReadTag, data);
}

// Unlike a read, a write carries the block size before the serial number, and the data to write
// comes last.
void ReaderCommands::busWriteTag(const TagCommand &command)
{
    QByteArray data;
    data.append(char(command.blockCount));
    data.append(char(command.tagType));
    data.append(char(command.firstBlock));
    data.append(char(command.blockSize));
    // The data follows the serial number directly, so a longer serial number would shift it for a
    // reader that expects three bytes.
    if (state().identity.deviceType == modDevProps::TypeBoj90)
        data.append(command.serialNumber.left(kBoj90SerialBytes));
    else
        data.append(command.serialNumber);
    data.append(command.data);
    m_sender.sendBusCommandBytes(CmdWriteTag, data);
}

void ReaderCommands::busWriteLockHeader(const QString &serialHex)
{
    // The four bytes take the places of busWriteTag's header: block count 1, tag type 1, first
    // block 2, block size 4.
    QByteArray data("\x01\x01\x02\x04", 4);
    data.append(hexToTagBlock(serialHex, 0));
    m_sender.sendBusCommandBytes(CmdWriteTag, data);
}

// Has the layout of busReadTag with count and type fixed at 1 and the sub-function in the place of
// the first block. The serial number is appended for every device type.
void ReaderCommands::busReadSub(const QByteArray &serialNumber, quint8 subFunction)
{
    QByteArray data;
    data.append(char(0x01));
    data.append(char(0x01));
    data.append(char(subFunction));
    data.append(serialNumber);
    m_sender.sendBusCommandBytes(CmdReadTag, data);
}

void ReaderCommands::busReadSecurityStatus(const QByteArray &serialNumber)
{
    busReadSub(serialNumber, kSubSecurityStatus);
}

void ReaderCommands::busReadAfi(const QByteArray &serialNumber)
{
    busReadSub(serialNumber, kSubAfi);
}

void ReaderCommands::busSetModeValue(quint8 value)
{
    m_sender.sendBusCommand(CmdMode, {kModeValue, value});
}

// The two data bytes distinguish this from resetReader, which sends none, and the host's USB
// procedure is not started.
void ReaderCommands::busResetBB()
{
    m_sender.sendBusCommand(CmdReset, {kResetBB, kResetBB});
}
void ReaderCommands::busTriggerOn()
{
    m_sender.sendBusCommand(CmdTrigger, {kTriggerOn});
}
void ReaderCommands::busTriggerOff()
{
    m_sender.sendBusCommand(CmdTrigger, {kTriggerOff});
}

// The result is exactly n bytes long, with n chosen by device type and tag type. Longer input
// keeps its first n bytes and shorter input is filled with zeros, so empty input gives a block of
// zeros.
QByteArray ReaderCommands::hexToTagBlock(const QString &hex, int tagType) const
{
    const qint32 type = m_sender.state().identity.deviceType;
    int n = 8;
    bool padBehind = false;
    // Tested first, so for these readers the tag type has no influence on the length.
    if (type == modDevProps::TypeLf10ByteBlocks || type == modDevProps::TypeBoj90) {
        n = 3;
    } else if (modDevProps::isUhfFamily(type)) {
        switch (tagType) {
        case 13:
            n = 16;
            break;
        case 18:
            n = 6;
            break;
        case 11:
        case 16:
            n = 12;
            // These types are filled at the end: "1234" gives 12 34 and ten zero bytes. With the
            // default length of 8 it gives six zero bytes and then 12 34.
            padBehind = true;
            break;
        default:
            n = 8;
            break;
        }
    } else {
        n = tagType == 20 ? 4 : 8;
    }
    QByteArray bytes = hexPairsToBytes(hex);
    // Returning here also keeps the padding length below from becoming negative.
    if (bytes.size() > n)
        return bytes.left(n);
    const QByteArray pad(n - bytes.size(), '\0');
    return padBehind ? bytes + pad : pad + bytes;
}

// Stores the address in the settings and also applies it to the running connection; the display is
// refreshed last, once the new value is set.
void ReaderCommands::setBusDestination(int address)
{
    if (m_services.ini)
        m_services.ini->WriteNumber(QStringLiteral("Kelvo"), QStringLiteral("dst"), address);
    dc().setTxDST(address);
    if (m_services.host)
        m_services.host->showDst();
}

void ReaderCommands::setBusBaudRate(const QString &baudRate)
{
    // Only the baud rate can be chosen; the rest is fixed, so "9600" is stored as "9600,n,8,1".
    if (m_services.ini)
        m_services.ini->WriteString(QStringLiteral("Kelvo"), QStringLiteral("settings"),
                                    baudRate + QStringLiteral(",n,8,1"));
    if (ReaderHost *host = m_services.host) {
        // Runs after the new value is written and before the tool tip, which takes its text from
        // the connection's current settings.
        host->loadKelvoSettings();
        host->setPortToolTip(dc().settings() + QStringLiteral(" [Kelvo]"));
        host->showPort();
    }
}
