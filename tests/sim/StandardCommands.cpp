/*
 * Supplies the default command tables, binary by command code and ASCII by first character,
 * together with many of the handlers they point to. A handler gets the SimDevice, reads or changes
 * its configuration, images and tags, and returns the reply, or nothing to stay silent. Binary
 * handlers build their answer with reply(), ASCII handlers return the finished text. Both sides
 * work on the same HF block: what configRequest writes there for an HF reader is what the ASCII
 * commands read back, and its option byte also shapes ASCII block reads and writes.
 */
#include "StandardCommands.h"

#include "AsciiLine.h"
#include "Concentrator.h"
#include "DiagnosticsCommands.h"
#include "KelvoBytes.h"
#include "ReplyFrames.h"
#include "SimClock.h"
#include "TagCommands.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace kelvosim {

namespace {

SimReply reply(const SimCommand &command, quint8 err = 0, QByteArray data = QByteArray())
{
    SimReply r;
    r.cmd = command.cmd;
    r.err = err;
    r.data = std::move(data);
    return r;
}

QByteArray bytes(std::initializer_list<quint8> values)
{
    QByteArray out;
    for (quint8 v : values)
        out.append(char(v));
    return out;
}

// Starts at the highest byte and shifts down, so the bytes 34 12 with a count of 2 give 0x1234.
// The caller checks beforehand that offset + count lies inside the data; more than 4 bytes do not
// fit the result.
quint32 littleEndian(const QByteArray &data, int offset, int count)
{
    quint32 v = 0;
    for (int i = count - 1; i >= 0; --i)
        v = (v << 8) | quint8(data[offset + i]);
    return v;
}

// The codes are multiples of 9600 baud, which setMode relies on: 1 is 9600, 12 is 115200 and 96 is
// 921600.
bool isBaudCode(int code)
{
    return code == 1 || code == 2 || code == 3 || code == 4 || code == 6 || code == 12 ||
           code == 24 || code == 48 || code == 96;
}

// For commands that are accepted with whatever data they carry and change nothing on the device.
std::optional<SimReply> ack(SimDevice &, const SimCommand &command)
{
    return reply(command);
}

// Each row holds the command code, a name and the handler. standardCommands() hands out a view of
// this array, not a copy.
constexpr CommandEntry commandTable[] = {
    {1, "reset", &commands::resetCommand},
    {2, "version", &commands::versionRequest},
    {4, "set address", &commands::setAddress},
    {9, "config", &diagnostics::finderOrConfig},
    {10, "mode", &commands::setMode},
    {11, "polling", &commands::poll},
    {13, "status", &commands::status},
    {14, "reset status", &ack},
    {15, "set outputs", &ack},
    {16, "mifare", &diagnostics::spectrumOrMifare},
    {17, "channels", &commands::channels},
    {20, "antenna tuning", &ack},
    {23, "prog-s", &commands::progS},
    {kelvo::MessageNumberTag, "acknowledge", &commands::acknowledge},
    {129, "antenna", &ack},
    {130, "inventory", &commands::inventory},
    {131, "read tag", &commands::readTag},
    {132, "write tag", &commands::writeTag},
    {133, "trigger", &diagnostics::trigger},
    {134, "security status", &commands::securityStatus},
    {135, "write AFI", &commands::writeAfi},
    {136, "tag functions", &commands::tagFunctions},
    {145, "plot data", &commands::plotData},
};

// The character only selects the handler; the handler still gets the whole text, this character
// included, and checks the rest itself.
constexpr AsciiEntry asciiTable[] = {
    {'+', &commands::asciiExecuted},
    {'-', &commands::asciiExecuted},
    {'A', &commands::asciiOutput},
    {'C', &commands::asciiWriteConfiguration},
    {'D', &commands::asciiStatus},
    {'F', &commands::asciiRf},
    {'G', &commands::asciiReadConfiguration},
    {'I', &commands::asciiInventory},
    {'L', &commands::asciiReadBlock},
    {'M', &commands::asciiMultipleRead},
    {'N', &commands::asciiStandardRead},
    {'R', &commands::asciiFactoryReset},
    {'V', &commands::asciiVersion},
    {'W', &commands::asciiWriteBlock},
};

// Configuration areas and operations of command 9.
namespace area {
constexpr quint8 Concentrator = 6;
constexpr quint8 Configuration = 2;
constexpr quint8 ProgH = 7;
constexpr quint8 PowerTable = 0x80;
constexpr quint8 Region = 0x8F;
} // namespace area
// A concentrator's configuration indexes and the firmware that has them.
namespace concentratorindex {
constexpr quint8 SchemeId = 0x00;
constexpr quint8 ReadingTime = 0x80;
constexpr quint8 FilterTime = 0x81;
constexpr quint8 ActiveReaders = 0x82;
// These limits are major * 256 + minor and are exclusive: above 0x104 means from firmware 1.5 on.
constexpr int SchemeIdAbove = 0x100;
constexpr int FilterTimeAbove = 0x104;
constexpr int ActiveReadersAbove = 0x108;
constexpr int WideReadingTimeAbove = 0x118;
} // namespace concentratorindex
namespace operation {
// The operation is the second data byte. Query and Read both fetch a value, but each area answers
// just one of them: the configuration, power table and region take Read, prog-H and the
// concentrator values take Query.
constexpr quint8 Write = 0x38;
constexpr quint8 FactoryReset = 0x3E;
constexpr quint8 Query = 0x40;
constexpr quint8 Read = 0x41;
constexpr quint8 WritePowerTable = 0x29;
} // namespace operation
// The HF block sizes a configuration write may carry: the whole block, the
// block up to the end of the prog data, and the short form.
constexpr int HfBlockSize = 103;
// Error bytes: the first answers a baud rate change that the device is configured to refuse, the
// second a prog-S request when no such data are configured.
constexpr quint8 UpdateRefused = 0x2B;
constexpr quint8 NoData = 0x33;

// ASCII replies.
const QByteArray ConfigurationUpdated = "Q1";
const QByteArray CommandExecuted = "Q2";
const QByteArray WriteSuccess = "Q5";
const QByteArray InvalidParameter = "E02";
const QByteArray NoRead(1, char(0x18)); // CAN
// Serial numbers in ASCII replies are 16 hexadecimal digits.
constexpr int AsciiSerialBytes = 8;
// The register's "SNR" option: read data carry the tag's serial number in
// front.
constexpr int SnrByte = 2;
constexpr quint8 SnrBit = 0x01;

QByteArray hexText(const QByteArray &bytes)
{
    return bytes.toHex().toUpper();
}

// The digits are checked first because fromHex() skips characters that are not hexadecimal instead
// of failing. Empty text passes and gives an empty array, so a caller that needs a byte has to
// check the size.
std::optional<QByteArray> hexArgument(const QByteArray &text)
{
    if (text.size() % 2 != 0)
        return std::nullopt;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
    return QByteArray::fromHex(text);
}

// Always gives 16 digits. A longer UID keeps its last eight bytes, so a 12-byte EPC loses its
// first four; a shorter one gets zeros in front, so 01 02 03 04 05 becomes "0000000102030405".
QByteArray asciiSerial(const QByteArray &uid)
{
    if (uid.size() >= AsciiSerialBytes)
        return hexText(uid.right(AsciiSerialBytes));
    return hexText(QByteArray(AsciiSerialBytes - uid.size(), '\0') + uid);
}

// The reader's block size of ASCII writes: 5 bytes for the 10-digit LF
// reader, else 8 or 4 by the register's block-size bit.
constexpr quint16 TypeLf10ByteBlocks = 0x2036;
constexpr int EightByteBit = 0x20;
constexpr int AsciiSerialDigits = 2 * AsciiSerialBytes;

// A block too short to have this byte reads as 0, which means all its options are off.
quint8 registerByte2(SimDevice &device)
{
    const QByteArray &reg = device.hfBlock();
    return reg.size() > SnrByte ? quint8(reg.at(SnrByte)) : 0;
}

// The tags in the field an ASCII transponder command addresses: of the tag
// type (0: any) and, when a serial number other than zeros is given, the tag
// with that serial number.
std::vector<TagState *> addressedTags(SimDevice &device, int tagType, const QByteArray &serial)
{
    // Sixteen '0' characters count as many as the text is long, so a serial number of zeros
    // selects any tag just like an empty one.
    const bool anyTag = serial.isEmpty() || serial.count('0') == serial.size();
    std::vector<TagState *> out;
    for (TagState *t : device.presentTags())
        if ((tagType == 0 || t->config.type == tagType) &&
            (anyTag || asciiSerial(t->uid) == serial.toUpper()))
            out.push_back(t);
    return out;
}

QByteArray hexByte(int value)
{
    return hexText(QByteArray(1, char(value)));
}

// Blocks `first`.. of a tag, preceded by its serial number when the
// register's "SNR" option is set.
QByteArray asciiBlockData(SimDevice &device, const TagState &t, int first, int count)
{
    // Nothing is checked here: mid() silently shortens the data when the range runs past the tag's
    // memory, so callers with a variable block or count test it against blockCount first.
    const int size = t.config.blockSize;
    return ((registerByte2(device) & SnrBit) ? asciiSerial(t.uid) : QByteArray()) +
           hexText(t.memory.mid(qsizetype(first) * size, qsizetype(count) * size));
}

// The long-range HF status record: status, flags, power in 0.1 W, modulation
// in %, temperature, then minimum, average and maximum noise in mV.
struct HfStatus
{
    // These defaults are what the device reports; hfStatus() replaces only the noise values. A
    // power of 20 means 2.0 W.
    quint8 status = 0;
    quint8 flags = 0;
    quint8 power = 20;
    quint8 modulation = 100;
    quint8 temperature = 31;
    quint16 noise[3] = {16, 32, 48};
};

} // namespace

std::span<const CommandEntry> standardCommands()
{
    return commandTable;
}

std::span<const AsciiEntry> standardAsciiCommands()
{
    return asciiTable;
}

namespace commands {

std::optional<SimReply> readerTestStart(SimDevice &device, const SimCommand &command)
{
    return diagnostics::readerTest(device, command);
}

// Answers in every device state with the same data; only the error byte tells a running boot
// loader (0x34) or an invalid application (0x2F) from normal operation.
std::optional<SimReply> versionRequest(SimDevice &device, const SimCommand &command)
{
    const DeviceConfig &c = device.config();
    QByteArray data = ReplyFrames::versionData(c);
    // The updater version follows only when one is configured (not negative) and there is no model
    // text. It goes low byte first, so 0x0102 is sent as 02 01.
    if (c.updaterVersion >= 0 && c.modelText.isEmpty()) {
        data.append(char(c.updaterVersion & 0xFF));
        data.append(char((c.updaterVersion >> 8) & 0xFF));
    }
    quint8 err = 0;
    if (c.state == DeviceState::BootLoader)
        err = 0x34;
    else if (c.state == DeviceState::ApplicationInvalid)
        err = 0x2F;
    return reply(command, err, data);
}

// The data choose the kind of restart: none for a plain one, BB BB for the boot loader, AA AA for
// the application. An accepted restart is never answered; a reply from here means that the restart
// did not happen.
std::optional<SimReply> resetCommand(SimDevice &device, const SimCommand &command)
{
    const QByteArray &d = command.data;
    constexpr quint16 MeasurementType = 0x204C;
    if (d.isEmpty()) {
        device.restart();
        return std::nullopt;
    }
    if (d.size() >= 2 && quint8(d[0]) == 0xBB && quint8(d[1]) == 0xBB) {
        // The boot loader says that it is running already.
        if (device.config().state == DeviceState::BootLoader)
            return reply(command, replyerror::BootLoaderActive);
        // restart() leads back to the application, so the boot loader state has to be set after
        // it.
        device.restart();
        device.setState(DeviceState::BootLoader);
        return std::nullopt;
    }
    if (d.size() >= 2 && quint8(d[0]) == 0xAA && quint8(d[1]) == 0xAA) {
        if (device.config().state == DeviceState::ApplicationInvalid)
            return reply(command, 0x2F);
        // AA AA alone, or with a third byte other than 1, is an ordinary restart.
        if (d.size() >= 3 && d[2] == 1)
            device.restartIntoMeasurement(MeasurementType);
        else
            device.restart();
        return std::nullopt;
    }
    return reply(command, replyerror::InvalidData);
}

std::optional<SimReply> setAddress(SimDevice &device, const SimCommand &command)
{
    // The layout is four bytes of serial number, two of device type and one of new address, both
    // numbers low byte first. The exact size also makes the fixed offsets below valid.
    if (command.data.size() != 7)
        return reply(command, replyerror::InvalidData);
    if (littleEndian(command.data, 0, 4) != device.serialNumber() ||
        littleEndian(command.data, 4, 2) != device.deviceType())
        return std::nullopt; // the message is for another device
    const quint8 address = quint8(command.data[6]);
    // Address 0 is refused and the old address stays in force.
    if (address == 0)
        return reply(command, replyerror::InvalidData);
    device.setAddress(address);
    return reply(command);
}

namespace {

// A concentrator's configuration values by index, as its firmware has them:
// the reply to a read (0x40) or a set (0x38); none for another index.
std::optional<SimReply> concentratorValue(SimDevice &device, const SimCommand &command)
{
    namespace hob = concentratorindex;
    const QByteArray &d = command.data;
    // An empty result here does not mean silence: configRequest then goes on to its own areas.
    if (!device.concentrator() || d.size() < 2)
        return std::nullopt;
    const quint8 index = quint8(d[0]);
    const quint8 op = quint8(d[1]);
    if (index != hob::SchemeId && index != hob::ReadingTime && index != hob::FilterTime &&
        index != hob::ActiveReaders)
        return std::nullopt;
    // Index 0x80 is also the area byte of the power table. Taking only 0x40 and 0x38 here lets the
    // power table's own operations, 0x41 and 0x29, pass on to configRequest.
    if (op != operation::Query && op != operation::Write)
        return std::nullopt;
    ConcentratorConfig &c = device.concentrator()->config();
    const int firmware = device.config().firmwareMajor * 256 + device.config().firmwareMinor;
    // Firmware above 1.24 (0x118) has a reading time of two bytes, older firmware one byte. Reads
    // and writes both follow this flag.
    const bool wide = firmware > hob::WideReadingTimeAbove;
    const bool known = (index == hob::SchemeId && firmware > hob::SchemeIdAbove) ||
                       index == hob::ReadingTime ||
                       (index == hob::FilterTime && firmware > hob::FilterTimeAbove) ||
                       (index == hob::ActiveReaders && firmware > hob::ActiveReadersAbove);
    const QByteArray value = d.mid(2);
    // The bytes a write must carry: one for the active readers and for the narrow reading time,
    // two for the rest. The scheme id is refused on any write, so its count does not matter.
    const int wanted = index == hob::ActiveReaders || (index == hob::ReadingTime && !wide) ? 1 : 2;
    // This is a real reply, not an empty result, so configRequest does not try the same bytes as
    // another area.
    if (!known || (op == operation::Query && d.size() != 2) ||
        (op == operation::Write && (index == hob::SchemeId || value.size() != wanted)))
        return reply(command, device.config().unknownCommandError);
    // Needs two value bytes; the size check above guarantees them wherever this is called.
    const auto word = [&value] { return quint16(quint8(value[0]) | quint8(value[1]) << 8); };
    if (op == operation::Write) {
        if (index == hob::ReadingTime)
            c.readingTime = wide ? word() : quint8(value[0]);
        else if (index == hob::FilterTime)
            c.filterTime = word();
        else
            c.activeReaders = quint8(value[0]);
        return reply(command);
    }
    // A read is answered with the index and then the value, low byte first: four bytes for the
    // scheme id, two for the filter time.
    QByteArray out(1, char(index));
    switch (index) {
    case hob::SchemeId:
        for (int i = 0; i < 4; ++i)
            out.append(char((c.schemeId >> (8 * i)) & 0xFF));
        break;
    case hob::ReadingTime:
        out.append(char(c.readingTime & 0xFF));
        if (wide)
            out.append(char(c.readingTime >> 8));
        break;
    case hob::FilterTime:
        out.append(char(c.filterTime & 0xFF));
        out.append(char(c.filterTime >> 8));
        break;
    default:
        out.append(char(c.activeReaders));
        break;
    }
    return reply(command, 0, out);
}

} // namespace

std::optional<SimReply> configRequest(SimDevice &device, const SimCommand &command)
{
    // Comes first because a concentrator gives some leading bytes a meaning of its own; other
    // devices get an empty result and fall through.
    if (std::optional<SimReply> r = concentratorValue(device, command))
        return r;
    const QByteArray &d = command.data;
    // A request shorter than two bytes leaves both values 0, which matches no area below and ends
    // in the unknown-command error.
    const quint8 a = d.size() >= 2 ? quint8(d[0]) : 0;
    const quint8 op = d.size() >= 2 ? quint8(d[1]) : 0;
    const bool uhf = device.config().family == ReaderFamily::Uhf;
    if (d.size() == 2 && a == area::Region && op == operation::Read)
        return reply(command, 0, bytes({area::Region, device.config().regionCode, 0x41}));
    if (d.size() == 2 && a == area::Concentrator && op == operation::Query && device.concentrator())
        return reply(command, 0,
                     bytes({area::Concentrator, quint8(device.concentrator()->burstLength())}));
    if (d.size() == 2 && a == area::ProgH && op == operation::Query) {
        const quint16 h = device.config().progH;
        return reply(command, 0, bytes({area::ProgH, quint8(h & 0xFF), quint8(h >> 8)}));
    }
    if (a == area::Configuration && op == operation::Read && d.size() == 2)
        return reply(command, 0,
                     QByteArray(1, char(area::Configuration)) +
                         (uhf ? device.uhfImage() : device.hfBlock()));
    if (a == area::Configuration && op == operation::Write && d.size() > 2) {
        // The reader family decides which image the configuration area stands for, and reads above
        // choose in the same way.
        QByteArray &image = uhf ? device.uhfImage() : device.hfBlock();
        // Clipped to the image's size so that a write cannot make the image longer. A shorter
        // write changes only the leading bytes: 10 bytes replace the first 10 and the rest stays.
        const QByteArray written = d.mid(2, image.size());
        image.replace(0, written.size(), written);
        // The image has changed by now, so a device set to withhold the answer has still taken the
        // write.
        if (device.config().withholdConfigAck)
            return std::nullopt;
        return reply(command);
    }
    if (a == area::Configuration && op == operation::FactoryReset && d.size() == 2) {
        device.factoryReset();
        return reply(command);
    }
    if (a == area::PowerTable && op == operation::Read && d.size() == 2)
        return reply(command, 0, QByteArray(1, char(area::PowerTable)) + device.powerTable());
    // The power table is replaced as a whole, so the data must match its present size exactly;
    // another length falls through to the error below.
    if (a == area::PowerTable && op == operation::WritePowerTable &&
        d.size() == 2 + device.powerTable().size()) {
        device.powerTable() = d.mid(2);
        return reply(command);
    }
    return reply(command, device.config().unknownCommandError);
}

// One data byte, 1 or 2, sets the mode. Two bytes, 3 and a baud code, change the line rate: code
// 12 asks for 12 * 9600 = 115200. Other data are refused.
std::optional<SimReply> setMode(SimDevice &device, const SimCommand &command)
{
    const QByteArray &d = command.data;
    if (d.size() == 1 && (d[0] == 1 || d[0] == 2)) {
        device.setMode(quint8(d[0]));
        return reply(command);
    }
    if (d.size() == 2 && d[0] == 3 && isBaudCode(quint8(d[1]))) {
        const int rate = quint8(d[1]) * 9600;
        switch (device.config().baudChange) {
        case BaudChange::Refuse:
            return reply(command, UpdateRefused);
        case BaudChange::SwitchSilently:
            device.setBaudRate(rate);
            return std::nullopt;
        case BaudChange::Answer:
            break;
        }
        SimReply r = reply(command);
        // The reply still has to leave at the old rate, so the switch waits until it is sent. The
        // function refers to the device, which must therefore live until then.
        r.afterSent = [&device, rate] { device.setBaudRate(rate); };
        return r;
    }
    return reply(command, replyerror::InvalidData);
}

std::optional<SimReply> poll(SimDevice &device, const SimCommand &command)
{
    // A queued reply goes out as it was stored, with its own command code and error byte, and is
    // removed, so each poll takes one. With an empty queue the poll gets a plain reply without
    // data.
    if (!device.pollReplies().empty()) {
        SimReply r = device.pollReplies().front();
        device.pollReplies().pop_front();
        return r;
    }
    return reply(command);
}

std::optional<SimReply> acknowledge(SimDevice &device, const SimCommand &command)
{
    if (!device.concentrator())
        return reply(command, device.config().unknownCommandError);
    device.concentrator()->acknowledge(command.data);
    // An acknowledgement is not answered itself; only a device that is no concentrator replies,
    // with its error byte.
    return std::nullopt;
}

namespace {

HfStatus hfStatus(SimDevice &device)
{
    HfStatus s;
    // nextNoiseSample() needs at least one configured sample. Each call takes the next one, so the
    // binary status and the ASCII "D" command advance the same sequence.
    if (!device.config().noiseSamples.empty()) {
        const std::array<quint16, 3> noise = device.nextNoiseSample();
        std::copy(noise.begin(), noise.end(), s.noise);
    }
    return s;
}

// The UHF measurement record with noise values: status, error flags,
// temperature in quarter degrees, current power, power setting, a spare
// byte, then minimum, average and maximum noise, words low byte first.
QByteArray uhfMeasurement(SimDevice &device)
{
    // 25 degrees are sent as 100, the bytes 64 00. The whole record is 14 bytes, and the caller
    // makes sure that noise samples are configured.
    constexpr quint16 QuarterDegrees = 25 * 4;
    constexpr quint16 CurrentPower = 27;
    constexpr quint8 PowerSetting = 10;
    QByteArray data = bytes({0, 0});
    for (quint16 word : {QuarterDegrees, CurrentPower}) {
        data.append(char(word & 0xFF));
        data.append(char(word >> 8));
    }
    data.append(char(PowerSetting));
    data.append('\0');
    for (quint16 n : device.nextNoiseSample()) {
        data.append(char(n & 0xFF));
        data.append(char(n >> 8));
    }
    return data;
}

// The device types of the UHF reader-module generation (Gen2), which answer
// the status request with their 19-byte module status.
constexpr std::array<quint16, 23> ModuleStatusTypes = {
    0x208B, 0x209A, 0x20AC, 0x20B3, 0x20BC, 0x20BF, 0x20D2, 0x20D5, 0x20E8, 0x20E9, 0x2101, 0x2102,
    0x2103, 0x210A, 0x211A, 0x216F, 0x2170, 0x2185, 0x218F, 0x2190, 0x21C0, 0x21DD, 0x21F3};

bool answersModuleStatus(const SimDevice &device)
{
    // Both must hold: a listed device type in another reader family does not get the module
    // status.
    return device.config().family == ReaderFamily::Uhf &&
           std::find(ModuleStatusTypes.begin(), ModuleStatusTypes.end(),
                     device.config().deviceType) != ModuleStatusTypes.end();
}

// The module status of a reader at rest: no error, carrier off, no output
// or input set; ambient, PA and RF transceiver temperatures in degrees,
// transmit and reverse power, the antenna's DC resistance in ohms and the
// jammer level, powers in 0.1 dBm, words low byte first.
QByteArray moduleStatus()
{
    constexpr quint8 RfModeOff = 0;
    constexpr qint16 TransmitPower = 270;
    constexpr quint8 AmbientDegrees = 25;
    constexpr quint8 PaDegrees = 31;
    constexpr quint8 TransceiverDegrees = 33;
    constexpr qint16 ReversePower = 85;
    constexpr qint32 AntennaOhms = 47;
    constexpr qint16 JammerLevel = -700;
    // The fields below are written by position, the last into bytes 17 and 18, so sweepStatus()
    // has to return at least 19 bytes.
    QByteArray data = diagnostics::sweepStatus(RfModeOff, TransmitPower);
    data[6] = char(AmbientDegrees);
    data[7] = char(PaDegrees);
    data[8] = char(TransceiverDegrees);
    // The cast to unsigned keeps the two's complement bytes of negative values: -700 in two bytes
    // is 44 FD.
    const auto put = [&data](int at, qint32 value, int count) {
        for (int i = 0; i < count; ++i)
            data[at + i] = char((quint32(value) >> (8 * i)) & 0xFF);
    };
    put(11, ReversePower, 2);
    put(13, AntennaOhms, 4);
    put(17, JammerLevel, 2);
    return data;
}

} // namespace

std::optional<SimReply> status(SimDevice &device, const SimCommand &command)
{
    // The order decides: configured status data win over everything, then the module status by
    // device type, then the UHF measurement when there are noise samples. All others, including a
    // UHF reader that fits neither case, get the HF record.
    if (!device.config().statusData.isEmpty())
        return reply(command, 0, device.config().statusData);
    if (answersModuleStatus(device))
        return reply(command, 0, moduleStatus());
    if (device.config().family == ReaderFamily::Uhf && !device.config().noiseSamples.empty())
        return reply(command, 0, uhfMeasurement(device));
    // The record follows a leading byte; noise values low byte first.
    const HfStatus s = hfStatus(device);
    QByteArray data = bytes({0, s.status, s.flags, s.power, s.modulation, s.temperature});
    for (quint16 n : s.noise) {
        data.append(char(n & 0xFF));
        data.append(char(n >> 8));
    }
    return reply(command, 0, data);
}

std::optional<SimReply> channels(SimDevice &device, const SimCommand &command)
{
    if (command.data.isEmpty())
        return reply(command, 0, device.config().freeChannels);
    // With data, the first byte is repeated in front of the diagnosis and the rest of the request
    // is ignored.
    return reply(command, 0, command.data.left(1) + device.config().hfDiagnosis);
}

std::optional<SimReply> progS(SimDevice &device, const SimCommand &command)
{
    if (device.config().progS.isEmpty())
        return reply(command, NoData);
    return reply(command, 0, device.config().progS);
}

std::optional<SimReply> plotData(SimDevice &device, const SimCommand &command)
{
    return reply(command, 0, device.config().plotData);
}

std::optional<QByteArray> asciiExecuted(SimDevice &, const QByteArray &text)
{
    if (text.size() != 1)
        return InvalidParameter;
    return CommandExecuted;
}

std::optional<QByteArray> asciiOutput(SimDevice &, const QByteArray &text)
{
    // Just these two texts are accepted. No output state is kept, so both get the same answer.
    if (text != "A0FF" && text != "A000")
        return InvalidParameter;
    return CommandExecuted;
}

std::optional<QByteArray> asciiRf(SimDevice &, const QByteArray &text)
{
    if (text != "F1" && text != "F2" && text != "F3")
        return InvalidParameter;
    return CommandExecuted;
}

std::optional<QByteArray> asciiStatus(SimDevice &device, const QByteArray &text)
{
    if (text != "D")
        return InvalidParameter;
    // The text form has the noise words high byte first.
    const HfStatus s = hfStatus(device);
    // The binary reply's leading 0 byte is missing here. With the default values and no extra
    // character the answer is "D000014641F001000200030".
    QByteArray record = bytes({s.status, s.flags, s.power, s.modulation, s.temperature});
    for (quint16 n : s.noise) {
        record.append(char(n >> 8));
        record.append(char(n & 0xFF));
    }
    return QByteArray(device.config().asciiExtraCharacter ? "D0" : "D") + hexText(record);
}

std::optional<QByteArray> asciiReadConfiguration(SimDevice &device, const QByteArray &text)
{
    if (text != "GFF00")
        return InvalidParameter;
    return QByteArray(device.config().asciiExtraCharacter ? "G000" : "G00") +
           hexText(device.hfBlock());
}

std::optional<QByteArray> asciiWriteConfiguration(SimDevice &device, const QByteArray &text)
{
    if (!text.startsWith("C00"))
        return InvalidParameter;
    const std::optional<QByteArray> image = hexArgument(text.mid(3));
    // An image may be shorter than the block: "C000102" writes 01 02 over the first two bytes and
    // leaves the others as they are.
    if (!image || image->isEmpty() || image->size() > HfBlockSize)
        return InvalidParameter;
    device.hfBlock().replace(0, image->size(), *image);
    return ConfigurationUpdated;
}

std::optional<QByteArray> asciiFactoryReset(SimDevice &device, const QByteArray &text)
{
    if (text != "R")
        return InvalidParameter;
    device.factoryReset();
    return ConfigurationUpdated;
}

std::optional<QByteArray> asciiInventory(SimDevice &device, const QByteArray &text)
{
    if (text != "I")
        return InvalidParameter;
    // "@", a record character, the tag type in two digits, the serial number.
    QByteArray out;
    // Records follow each other without a separator; a tag of type 4 gives "@004" and its 16
    // serial digits. No tag in the field gives the no-read character instead of empty text.
    for (TagState *t : device.presentTags())
        out += "@0" + hexText(QByteArray(1, char(t->config.type))) + asciiSerial(t->uid);
    return out.isEmpty() ? NoRead : out;
}

std::optional<QByteArray> asciiReadBlock(SimDevice &device, const QByteArray &text)
{
    const auto here = device.presentTags();
    // The field is looked at before the text is checked, so without a tag even a malformed command
    // gets the no-read answer. With several tags, the first present one is read.
    if (here.empty())
        return NoRead;
    const TagState &t = *here.front();
    if (text == "L@0")
        return "@0" + asciiSerial(t.uid);
    const std::optional<QByteArray> block = hexArgument(text.mid(1));
    if (!block || block->size() != 1)
        return InvalidParameter;
    const int b = quint8(block->at(0));
    // Blocks count from 0: a tag of 28 blocks answers up to block 27, "L1B".
    if (b >= t.config.blockCount)
        return InvalidParameter;
    const int size = t.config.blockSize;
    const QByteArray &reg = device.hfBlock();
    const bool snr = reg.size() > SnrByte && (quint8(reg.at(SnrByte)) & SnrBit);
    // The extra-character setting replaces the leading "L" by "1" here, while in the status and
    // configuration replies it adds a "0".
    return QByteArray(device.config().asciiExtraCharacter ? "1" : "L") + hexText(*block) +
           (snr ? asciiSerial(t.uid) : QByteArray()) +
           hexText(t.memory.mid(qsizetype(b) * size, size));
}

std::optional<QByteArray> asciiStandardRead(SimDevice &device, const QByteArray &text)
{
    // "N", the block ("@0": serial numbers) and the tag type in two digits,
    // the count in hexadecimal, the serial number when one is addressed.
    const QByteArray rest = text.mid(1);
    // In "N05043" the block is 05, the type 04 and the count 3.
    const std::optional<QByteArray> head = hexArgument(rest.mid(2, 2));
    const bool serialRead = rest.startsWith("@0");
    const std::optional<QByteArray> block =
        serialRead ? QByteArray(1, '\0') : hexArgument(rest.left(2));
    QByteArray tail = rest.mid(4);
    QByteArray serial;
    // More than 16 characters can only be a count with a serial number behind it: of 17, the first
    // is the count and the last 16 are the serial number.
    if (tail.size() > AsciiSerialDigits) {
        serial = tail.right(AsciiSerialDigits);
        tail.chop(AsciiSerialDigits);
    }
    bool ok = false;
    const int count = tail.toInt(&ok, 16);
    // Text too short to hold a type also has an empty tail, which fails as a number. The command
    // is therefore refused here before the first byte of `head` or `block` is read.
    if (!head || !block || !ok || tail.size() > 2 || count < 1)
        return InvalidParameter;
    const int type = quint8(head->at(0));
    const auto tags = addressedTags(device, type, serial);
    if (tags.empty())
        return NoRead;
    // A serial number read lists every addressed tag behind one "T"; a data read further down uses
    // the first tag only.
    if (serialRead) {
        QByteArray out = "T";
        for (TagState *t : tags)
            out += "@0" + hexByte(t->config.type) + asciiSerial(t->uid);
        return out;
    }
    const TagState &t = *tags.front();
    const int b = quint8(block->at(0));
    // The range may end exactly at the last block: with 28 blocks, two from block 26 are read and
    // three are refused.
    if (b + count > t.config.blockCount)
        return InvalidParameter;
    return "T" + hexByte(b) + hexByte(t.config.type) + asciiBlockData(device, t, b, count);
}

std::optional<QByteArray> asciiMultipleRead(SimDevice &device, const QByteArray &text)
{
    // "M", the tag type, the serial number when one is addressed: the first
    // block of the first such tag, with its tag type.
    const std::optional<QByteArray> head = hexArgument(text.mid(1, 2));
    const QByteArray serial = text.mid(3);
    if (!head || (!serial.isEmpty() && serial.size() != AsciiSerialDigits))
        return InvalidParameter;
    const auto tags = addressedTags(device, quint8(head->at(0)), serial);
    if (tags.empty())
        return NoRead;
    const TagState &t = *tags.front();
    // The type in the answer is the tag's own, which tells the caller what was found when the
    // command asked for type 0, any tag.
    return "M" + hexByte(t.config.type) + asciiBlockData(device, t, 0, 1);
}

std::optional<QByteArray> asciiWriteBlock(SimDevice &device, const QByteArray &text)
{
    // "W", the block and the tag type in two digits each, the count in
    // decimal, the serial number when one is addressed, then count blocks of
    // data in hexadecimal. The count's digits are told from the data by the
    // length the count asks for.
    const QByteArray rest = text.mid(1);
    const std::optional<QByteArray> head = hexArgument(rest.left(4));
    if (!head || head->size() != 2)
        return InvalidParameter;
    const quint8 byte2 = registerByte2(device);
    // This is the block size in which the reader counts the data it is sent. It can differ from
    // the tag's own block size, which sets where the data go.
    const int blockBytes = device.config().deviceType == TypeLf10ByteBlocks ? 5
                           : (byte2 & EightByteBit)                         ? 8
                                                                            : 4;
    const QByteArray tail = rest.mid(4);
    int count = 0;
    QByteArray serial;
    QByteArray dataText;
    // Tries one, two and three count digits and takes the first that fits. With 4-byte blocks,
    // "10" and 80 data digits fail as count 1, since 81 characters remain where 8 or 24 are
    // needed, and fit as count 10. A leading zero gives count 0 and moves on to the next digit.
    for (int digits = 1; digits <= 3 && digits < tail.size() && count == 0; ++digits) {
        bool ok = false;
        const int c = tail.left(digits).toInt(&ok, 10);
        if (!ok || c < 1)
            continue;
        const qsizetype left = tail.size() - digits;
        const qsizetype dataDigits = qsizetype(2) * blockBytes * c;
        if (left == dataDigits) {
            count = c;
            dataText = tail.mid(digits);
        } else if (left == dataDigits + AsciiSerialDigits) {
            count = c;
            serial = tail.mid(digits, AsciiSerialDigits);
            dataText = tail.mid(digits + AsciiSerialDigits);
        }
    }
    const std::optional<QByteArray> data = hexArgument(dataText);
    // No fitting count means the length is wrong; missing data mean a character that is not
    // hexadecimal. Past this line there is at least one block of data.
    if (count == 0 || !data)
        return InvalidParameter;
    const auto tags = addressedTags(device, quint8(head->at(1)), serial);
    if (tags.empty())
        return NoRead;
    TagState &t = *tags.front();
    const int b = quint8(head->at(0));
    const qsizetype offset = qsizetype(b) * t.config.blockSize;
    // Data sized by the reader may cover several of the tag's blocks. Eight bytes to block 3 of a
    // tag with 4-byte blocks start at offset 12 and end in block (12 + 8 - 1) / 4 = 4, so blocks 3
    // and 4 are checked for locks.
    const int lastBlock = int((offset + data->size() - 1) / t.config.blockSize);
    // Has to come before the lock check, which uses the block numbers as indexes.
    if (b >= t.config.blockCount || offset + data->size() > t.memory.size())
        return QByteArray("Q0"); // command failed
    // One locked block refuses the whole write, and since nothing has been written yet the tag's
    // memory stays unchanged.
    for (int i = b; i <= lastBlock; ++i)
        if (t.locked[size_t(i)])
            return QByteArray("Q0");
    t.memory.replace(offset, data->size(), *data);
    return WriteSuccess;
}

std::optional<QByteArray> asciiVersion(SimDevice &device, const QByteArray &)
{
    const DeviceConfig &c = device.config();
    const int firmware = c.firmwareMajor * 256 + c.firmwareMinor;
    // The fields have fixed widths of 6, 4 and 8 hexadecimal digits, padded with zeros: firmware
    // 1.5 on type 0x2036 begins "V0001052036", followed by the serial number.
    return QStringLiteral("V%1%2%3")
        .arg(firmware, 6, 16, QLatin1Char('0'))
        .arg(c.deviceType, 4, 16, QLatin1Char('0'))
        .arg(c.serialNumber, 8, 16, QLatin1Char('0'))
        .toUpper()
        .toLatin1();
}

} // namespace commands

} // namespace kelvosim
