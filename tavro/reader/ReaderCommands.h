#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct CancelState;
class DiagnosticsAndEpc;
class UhfConfigReplies;
class CIniFile;
class CommandSender;
class KelvoComm;
struct ReaderState;
class ReaderHost;
class ReaderKeys;
class HobConfiguration;
class ConfigurationProgram;
class ReaderWindows;
struct TagCommand;
class WaitClock;

// The reader command library: every reader command the menus, the toolbar,
// the command keys and the windows can ask for, once, in its bus form and,
// where the reader protocol has one, its ASCII form. ReaderState::busMode
// picks the form at the moment of the call.
class ReaderCommands
{
public:
    struct Services
    {
        ReaderHost *host = nullptr;
        // The reader status window and the noise monitor.
        ReaderWindows *windows = nullptr;
        // "Configuration" on the readers configured with Stelvane, and on the
        // concentrator.
        ConfigurationProgram *stelvane = nullptr;
        HobConfiguration *hob = nullptr;
        ReaderKeys *keys = nullptr;
        CIniFile *ini = nullptr; // the program's settings file
        CancelState *cancel = nullptr;
        const WaitClock *clock = nullptr; // none: the steady clock
        // The UHF register image (configured directly or with Stelvane) and
        // the concentrator's configuration.
        UhfConfigReplies *uhf = nullptr;
        DiagnosticsAndEpc *diagnosticsAndEpc = nullptr;
    };

    // Bus command codes.
    enum Command : int {
        CmdReset = 1,
        CmdVersion = 2,
        CmdSetAddress = 4,
        CmdConfig = 9,
        CmdMode = 10,
        CmdPolling = 11,
        CmdReaderTest = 12,
        CmdStatus = 13,
        CmdResetStatus = 14,
        CmdSetOutputs = 15,
        CmdMifare = 16,
        CmdFreeChannels = 17,
        CmdAntennaTuning = 20,
        CmdProgS = 23,
        CmdMsgAck = 0x37,
        CmdTagData = 65,
        CmdAntenna = 129,
        CmdInventory = 130,
        CmdReadTag = 131,
        CmdWriteTag = 132,
        CmdTrigger = 133,
        CmdSecurityStatus = 134,
        CmdWriteAfi = 135,
        CmdTagFunctions = 136,
    };
    // Operation bytes of the configuration command.
    static constexpr int ConfigRead = 0x41;
    static constexpr int ConfigFactory = 0x3E;
    static constexpr int AreaConfiguration = 2;

    // The name the monitor gives a bus command code; empty for codes without
    // one.
    static QString commandName(int code);

    explicit ReaderCommands(CommandSender &sender);
    ReaderCommands(CommandSender &sender, const Services &services);
    void setServices(const Services &services) { m_services = services; }
    const Services &services() const { return m_services; }

    void softTriggerOn();
    void softTriggerOff();
    void requestReaderStatus();
    void requestFreeChannels();
    void requestHfDiagnosis(quint8 b);
    // To txDST, or to address 0 while the "0" key is held (txDST restored).
    void requestVersion();
    // To the address: the routed target while routing is on, else txDST;
    // both restored afterwards. Bus only.
    void requestVersionAt(int address);
    // requestVersion, then events run until the version reply came or 1 s
    // passed; silent on time-out (deviceType keeps its value).
    void requestVersionAndWait();
    // In the bus form also in ASCII mode.
    void setReaderMode(quint8 mode);
    void rfOn();
    void rfOff();
    void rfReset();
    void digitalOutputOn();
    void digitalOutputOff();
    void sendAsciiL(int number);
    void sendAsciiLAt0();
    // Shift held: at once; else through readParametersChecked.
    void readParameters(int area);
    void readParametersChecked(int area);
    void readConfiguration();
    void resetToFactorySettings();
    void resetReader();
    void requestInventory();

    void busReadTag(const TagCommand &command);
    void busWriteTag(const TagCommand &command);
    void busWriteLockHeader(const QString &serialHex);
    void busReadSub(const QByteArray &serialNumber, quint8 subFunction);
    void busReadSecurityStatus(const QByteArray &serialNumber);
    void busReadAfi(const QByteArray &serialNumber);
    void busSetModeValue(quint8 value);
    void busResetBB();
    void busTriggerOn();
    void busTriggerOff();

    // The serial number or data block sized to what the reader family and
    // tag type take: cut to its first n bytes or padded with zero bytes.
    QByteArray hexToTagBlock(const QString &hex, int tagType) const;

    void setBusDestination(int address);
    void setBusBaudRate(const QString &baudRate);

private:
    KelvoComm &dc();
    ReaderState &state();
    bool keyHeld(int key) const;
    bool shiftHeld() const;
    // Bus form or ASCII form by busMode.
    void sendEither(int cmd, const QList<int> &data, const QString &ascii);

    CommandSender &m_sender;
    Services m_services;
};
