#pragma once

#include "Faults.h"
#include "SimTag.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>
#include <vector>

namespace kelvosim {

// One message a concentrator numbers and sends on its own.
struct NumberedMessage
{
    quint8 cmd = 0x41;
    quint8 err = 0;
    QByteArray data;
    // The number it carries; -1 takes the next of the concentrator's count.
    // A fixed number (0, or one out of order) leaves the count alone.
    int number = -1;
};

// The numbered-message mode of a concentrator.
struct ConcentratorConfig
{
    // Messages sent before an acknowledgement is needed (reported through
    // command 9 with 6, 0x40).
    int burstLength = 10;
    // Unacknowledged messages go out again after this many ms.
    int resendMs = 1000;
    // Pause between two messages in ms (0: back to back).
    int intervalMs = 0;
    // Messages queued at start.
    std::vector<NumberedMessage> messages;
    // Its configuration values, each read (0x40) and set (0x38) by index
    // through command 9, as far as its firmware has them: the scheme id
    // (index 0, above 1.00, read only), the reading time (0x80; two bytes
    // above 1.18, else one), the filter time (0x81, above 1.04) and the
    // active-reader mask (0x82, above 1.08).
    quint32 schemeId = 0x20460110;
    quint16 readingTime = 4;
    quint16 filterTime = 50;
    quint8 activeReaders = 0x0F;
};

// What runs on a device: its application, or the boot loader (which answers
// with its own error byte), or the boot loader with no valid application.
enum class DeviceState { Application, BootLoader, ApplicationInvalid };

// How a device takes a baud-rate change (10 [3, code]).
enum class BaudChange {
    Answer,         // acknowledges at the old rate, then switches
    Refuse,         // answers "update refused" and stays
    SwitchSilently, // switches without answering
};

// The reader family decides the layout of the configuration images and the
// status reply.
enum class ReaderFamily { Hf, Uhf };

// A reply queued for the poll command, as configured.
struct QueuedReply
{
    quint8 cmd = 11;
    quint8 err = 0;
    QByteArray data;
};

// One simulated bus device: its identity and its behaviour.
struct DeviceConfig
{
    QString name;
    quint8 address = 0x3F;
    quint32 serialNumber = 0x12345678;
    quint16 deviceType = 0x2026;
    quint8 firmwareMajor = 0x01;
    quint8 firmwareMinor = 0x23;
    quint8 hardwareMajor = 0x02;
    quint8 hardwareMinor = 0x01;
    // 0 Europe, 1 USA, 2 Japan, 3 Singapore, 4 Brazil, 5 China, 6 Korea.
    quint8 regionCode = 0;
    // The device's line rate; on a pseudo-terminal it answers only at this
    // rate.
    int baudRate = 9600;
    // At another line rate its answers arrive as noise; false: it stays
    // silent there (a receiver that drops misframed bytes).
    bool noiseAtOtherRates = true;
    // Up to 8 characters appended to the version reply (the model text some
    // device types report); empty: none.
    QByteArray modelText;
    // Error byte of the reply to a command the device does not know
    // ("command refused").
    quint8 unknownCommandError = 0x35;
    // The master its own messages are addressed to until a command names one.
    quint8 masterAddress = 0x11;
    // Answers the ASCII reader protocol (the first such device on the bus
    // does).
    bool ascii = true;
    // A router forwards routed commands to the devices behind it.
    bool router = false;
    std::vector<DeviceConfig> routedDevices;
    std::optional<ConcentratorConfig> concentrator;
    Faults faults;

    // Identity and bus semantics.
    DeviceState state = DeviceState::Application;
    // Updater version (major * 256 + minor) as bytes 10-11 of the version
    // reply, when the device has no model text; -1: not sent.
    int updaterVersion = -1;
    // Answers commands to its group address (address & 0xF0) as well.
    bool groupAddress = true;
    BaudChange baudChange = BaudChange::Answer;
    // Command code -> error byte answered instead of the command's reply.
    QMap<int, int> commandErrors;
    // Command code -> command code the reply carries instead.
    QMap<int, int> answerAs;
    // Silence after a restart (1 [] or power-on), in ms.
    int restartMs = 500;

    // Reader behaviour.
    ReaderFamily family = ReaderFamily::Hf;
    // Factory images (empty: built-in defaults): the 103-byte HF block, the
    // UHF image (its size follows the firmware: 52, 76 or 117 bytes) and the
    // 50-byte power table.
    QByteArray hfBlock;
    QByteArray uhfImage;
    QByteArray powerTable;
    // The configuration write is carried out but not acknowledged.
    bool withholdConfigAck = false;
    // The reader test persona of test firmware: 12 [] starts the reader test
    // and is acknowledged (without it the command is unknown).
    bool readerTest = false;
    // Serves a Stelvane description program and configuration areas
    // through command 9 (kelvo-sim installs them; the library leaves it to
    // its users).
    bool configurable = false;
    // Prog-H (9 [07 40]) and Prog-S (23 [00]; empty: "no data").
    quint16 progH = 0x012A;
    QByteArray progS = QByteArray::fromHex("0001000000003930");
    // The data of the status reply (13); empty: the long-range HF record.
    QByteArray statusData;
    // Noise values (minimum, average, maximum in mV) of the status replies,
    // one triple per status request in turn, round and round; empty: the
    // fixed values of the long-range record. With them a UHF reader (family
    // Uhf, no statusData) answers its 14-byte measurement record.
    std::vector<std::array<quint16, 3>> noiseSamples;
    // Free channels (17 []) and the HF diagnosis measurement (17 [b]).
    QByteArray freeChannels = QByteArray::fromHex("03070C");
    QByteArray hfDiagnosis = QByteArray::fromHex("C0E6CE0010270000040A141E28");
    // Plot data (145).
    QByteArray plotData = QByteArray::fromHex("0102030405060708");
    // The spectrum of the measurement application (16 [02 F0 ...] samples,
    // 16 [04 F0 n] reads block n): 256 signed values, each the square of the
    // point the master shows; empty: a built-in spectrum with its peak at
    // point 129.
    std::vector<qint32> spectrum;
    // The reader test (12 []): one measurement message per step (power
    // setting, successful scans), then the command frame 12.
    std::vector<std::pair<quint8, quint16>> readerTestSteps = {{10, 95}, {15, 98}, {20, 100}};
    // The power sweep after a soft trigger (133 [FF]) of a Gen2 reader: per
    // step its power (0.1 dBm) in a 19-byte status, then its tag reads; a
    // status with RF off ends it. Empty: no sweep, the trigger is only
    // acknowledged (unless the tag finder is configured).
    std::vector<std::pair<qint16, int>> powerSweep;
    // The tag finder's tag: a trigger after the finder's configuration
    // sweeps from the configured minimum to the maximum power; the tag
    // answers from this power (dBm) on, and the sweep ends there. -1: no
    // tag finder.
    int finderTagPower = -1;
    // Replies handed out to poll commands at start.
    std::vector<QueuedReply> pollReplies;
    // Report mode (10 [2]): unsolicited tag data every so many ms.
    int reportIntervalMs = 1000;
    // Mifare: a select answers "no card" until this long after the first
    // select of a conversation; a block read returns 15 bytes instead of 16.
    int mifareNoCardMs = 0;
    bool mifareShortRead = false;
    // ASCII replies carry the optional extra character: "D" and "G" replies
    // one after the letter, block reads come in the numbered form with a
    // leading record digit ("1", block, data) instead of "L".
    bool asciiExtraCharacter = false;
    // The transponders in the reader's field.
    std::vector<TagConfig> tags;
};

enum class LinkKind { TcpServer, TcpClient, Udp, Pty };

// Bytes a link sends on its own, `atMs` after a peer appeared.
struct ScriptItem
{
    int atMs = 0;
    QByteArray bytes;
};

// One way to reach the bus.
struct LinkConfig
{
    QString name;
    LinkKind kind = LinkKind::TcpServer;
    // TCP server and UDP: the local address and port (0: any free port).
    // TCP client: the address and port to connect to. Loopback addresses only.
    QString address = QStringLiteral("127.0.0.1");
    quint16 port = 2101;
    // UDP: a peer known from the start (address and port) that unsolicited
    // messages go to before any datagram has come; empty: none.
    QString peerAddress;
    quint16 peerPort = 0;
    // TCP client: pause before connecting again after a failure or the
    // peer's close.
    int reconnectMs = 500;
    // Pseudo-terminal: the line rate set on the line at start.
    int baudRate = 9600;
    // The link drops the connection on which the this-many-th frame came,
    // once, instead of answering it (-1: never).
    int closeAfterFrames = -1;
    Faults faults;
    std::vector<ScriptItem> script;
};

struct SimConfig
{
    std::vector<DeviceConfig> devices;
    std::vector<LinkConfig> links;
    // Simulated milliseconds per wall-clock millisecond (see SimClock).
    double timeScale = 1.0;

    // One HF reader (address 0x3F, type 0x2026) with three HF transponders in
    // its field, on a TCP server at 127.0.0.1:2101.
    static SimConfig defaults();
};

QString linkKindName(LinkKind kind);
std::optional<LinkKind> linkKindFromName(const QString &name);

} // namespace kelvosim
