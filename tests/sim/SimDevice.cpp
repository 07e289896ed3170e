/*
 * Plays one simulated reader device that turns decoded commands into replies. The constructor
 * fills the handler tables, builds the routed child devices and tags, and loads the memory images
 * last; after that, handle() and handleAscii() look up a handler and pass it the device, so
 * handlers work on the device's shared state. Time comes from one clock pointer that setClock()
 * hands down to the children, and it decides both when a restarting device answers again and which
 * tags are in the field.
 */
#include "SimDevice.h"

#include "Concentrator.h"
#include "ReplyFrames.h"
#include "SimClock.h"
#include "StandardCommands.h"
#include "UcodeEpcTag.h"

namespace kelvosim {

namespace {

// Error bytes of a device that is not running its application.
constexpr quint8 BootLoaderActive = 0x34;
constexpr quint8 ApplicationInvalid = 0x2F;
// Reset and version still reach the normal handlers while the device is outside its application,
// unless a boot loader handler is registered for them.
constexpr quint8 ResetCommand = 1;
constexpr quint8 ReaderTestCommand = 12;
constexpr quint8 VersionCommand = 2;

constexpr int HfBlockSize = 103;
constexpr int PowerTableSize = 50;

// Factory settings of the HF block: read mode, serial number sent with the
// data, anticollision, every tag type on, serial numbers read, 2 W.
QByteArray defaultHfBlock()
{
    QByteArray b(HfBlockSize, '\0');
    b[1] = char(0x01);
    b[2] = char(0x03);
    b[3] = char(0xFF);
    b[10] = char(0x40);
    b[12] = char(1);
    b[15] = char(1);
    b[96] = char(8);
    b[100] = char(1);
    return b;
}

// Cuts or zero-pads to exactly n bytes. With n = 8, a 4-byte uid gets four zeros in front or
// behind; with n = 4, an 8-byte uid keeps its first four bytes.
QByteArray sized(const QByteArray &uid, qsizetype n, bool padFront)
{
    if (uid.size() >= n)
        return uid.left(n);
    const QByteArray pad(n - uid.size(), '\0');
    return padFront ? pad + uid : uid + pad;
}

} // namespace

SimDevice::SimDevice(const DeviceConfig &config)
    : m_config(config)
    , m_master(config.masterAddress)
    , m_ownClock(std::make_unique<SimClock>())
    , m_clock(m_ownClock.get())
{
    // Chosen once, for the configured master address; handle() later updates m_master without
    // choosing the serial number again.
    if (m_config.faults.escapeBytes)
        m_config.serialNumber = ReplyFrames::escapingSerial(m_config, m_config.masterAddress);
    for (const CommandEntry &entry : standardCommands())
        m_handlers.insert(entry.cmd, entry.handler);
    for (const AsciiEntry &entry : standardAsciiCommands())
        m_asciiHandlers.insert(entry.letter, entry.handler);
    // Inserted after the standard table, so it would replace a standard entry for the same
    // command.
    if (m_config.readerTest)
        m_handlers.insert(ReaderTestCommand, &commands::readerTestStart);
    // Devices behind a router live in its config only as the recipe for
    // building them.
    std::vector<DeviceConfig> routed;
    routed.swap(m_config.routedDevices);
    for (const DeviceConfig &child : routed)
        addRoutedDevice(child);
    if (m_config.concentrator)
        m_concentrator = std::make_unique<Concentrator>(*m_config.concentrator, *m_clock);
    for (const TagConfig &t : m_config.tags)
        addTag(t);
    for (const QueuedReply &q : m_config.pollReplies) {
        SimReply r;
        r.cmd = q.cmd;
        r.err = q.err;
        r.data = q.data;
        m_pollReplies.push_back(r);
    }
    factoryReset();
}

SimClock &SimDevice::clock() const
{
    return *m_clock;
}

void SimDevice::setClock(SimClock *clock)
{
    m_clock = clock ? clock : m_ownClock.get();
    if (m_concentrator)
        m_concentrator->setClock(*m_clock);
    for (const auto &child : m_routed)
        child->setClock(clock);
}

// Works by setting a deadline: the device is silent until restartMs from now. It also ends a
// measurement by restoring the saved device type, leaves the boot loader and drops the Mifare
// selection.
void SimDevice::restart()
{
    m_silentUntil = clock().nowMs() + m_config.restartMs;
    if (m_applicationType) {
        m_config.deviceType = *m_applicationType;
        m_applicationType.reset();
    }
    m_mode = 0;
    m_config.state = DeviceState::Application;
    mifareSelected = -1;
    mifareFirstSelect = -1;
}

void SimDevice::restartIntoMeasurement(quint16 type)
{
    // Restart first: it puts back the type saved by an earlier measurement, so the next line saves
    // the real application type even when two measurements follow each other.
    restart();
    m_applicationType = m_config.deviceType;
    m_config.deviceType = type;
}

bool SimDevice::isSilent() const
{
    // A negative deadline means no silence. At the deadline itself the device answers again.
    return m_silentUntil >= 0 && clock().nowMs() < m_silentUntil;
}

// A killed tag stays absent whatever else is set, and a forced state overrides the schedule. The
// schedule includes enterMs but not leaveMs: with 100 and 500 the tag is there at 100 and 499 and
// gone at 500. A negative leaveMs means it never leaves.
bool SimDevice::isPresent(const TagState &tag) const
{
    if (tag.killed)
        return false;
    if (tag.forcedPresent)
        return *tag.forcedPresent;
    const qint64 now = clock().nowMs();
    return now >= tag.config.enterMs && (tag.config.leaveMs < 0 || now < tag.config.leaveMs);
}

// The pointers lead to the device's own tag states, so a change made through them lasts.
std::vector<TagState *> SimDevice::presentTags()
{
    std::vector<TagState *> out;
    for (TagState &t : m_tags)
        if (isPresent(t))
            out.push_back(&t);
    return out;
}

TagState *SimDevice::tag(const QString &name)
{
    for (TagState &t : m_tags)
        if (t.config.name == name)
            return &t;
    return nullptr;
}

TagState *SimDevice::findTag(const QByteArray &serial, quint8 tagType)
{
    for (TagState *t : presentTags()) {
        // The request's tag type only sizes the serial number; the number
        // decides.
        Q_UNUSED(tagType);
        // A request may carry the serial number in a field longer than the uid, so zeros on either
        // side are accepted; for a shorter field the uid's first bytes are compared.
        if (sized(t->uid, serial.size(), true) == serial ||
            sized(t->uid, serial.size(), false) == serial)
            return t;
    }
    return nullptr;
}

TagState &SimDevice::addTag(const TagConfig &config)
{
    TagState t;
    t.config = config;
    if (t.config.name.isEmpty())
        t.config.name = QStringLiteral("tag%1").arg(m_tags.size() + 1);
    t.uid = config.uid;
    const int blocks = qMax(0, config.blockCount);
    const int size = qMax(1, config.blockSize);
    // Cutting before padding keeps the pad length from going negative. With 28 blocks of 4 bytes
    // the memory ends up at exactly 112 bytes.
    t.memory = config.memory.left(qsizetype(blocks) * size);
    t.memory.append(QByteArray(qsizetype(blocks) * size - t.memory.size(), '\0'));
    t.locked.assign(size_t(blocks), false);
    for (int b : config.lockedBlocks)
        if (b >= 0 && b < blocks)
            t.locked[size_t(b)] = true;
    t.afi = config.afi;
    // Skipped for memory that is only zero fill.
    if (!config.memory.isEmpty())
        ucodeepc::followSerial(t);
    // Kill password first, then access password, each with its high byte first: 0x11223344 is
    // stored as 11 22 33 44.
    QByteArray reserved;
    for (quint32 pwd : {config.killPassword, config.accessPassword})
        for (int i = 3; i >= 0; --i)
            reserved.append(char((pwd >> (8 * i)) & 0xFF));
    t.banks[gen2bank::Reserved] = reserved;
    // CRC and PC words in front of the EPC; the PC holds the EPC length in
    // words.
    const quint16 pc = quint16((config.uid.size() / 2) << 11);
    // The CRC word stays zero. A 12-byte EPC is 6 words, and 6 << 11 gives a PC of 0x3000, stored
    // as 30 00.
    t.banks[gen2bank::Epc] = QByteArray(2, '\0') + char(pc >> 8) + char(pc & 0xFF) + config.uid;
    t.banks[gen2bank::Tid] = config.tid;
    t.banks[gen2bank::User] = config.user;
    m_tags.push_back(t);
    return m_tags.back();
}

// Rebuilds the three images from the configuration, cut or zero-filled to their fixed sizes. Tags,
// mode and handlers stay as they are.
void SimDevice::factoryReset()
{
    m_hfBlock =
        sized(m_config.hfBlock.isEmpty() ? defaultHfBlock() : m_config.hfBlock, HfBlockSize, false);
    m_uhfImage = sized(m_config.uhfImage, uhfImageSize(), false);
    m_powerTable = sized(m_config.powerTable.isEmpty() ? QByteArray(PowerTableSize, char(0x20))
                                                       : m_config.powerTable,
                         PowerTableSize, false);
}

int SimDevice::uhfImageSize() const
{
    // The image grew with the firmware: 52 bytes before 1.02, 76 before 1.06.
    const int firmware = m_config.firmwareMajor * 256 + m_config.firmwareMinor;
    if (firmware < 0x102)
        return 52;
    if (firmware < 0x106)
        return 76;
    return 117;
}

SimDevice::~SimDevice() = default;

// The device owns the child; the returned pointer stays valid when more children are added, since
// each lives in its own allocation.
SimDevice *SimDevice::addRoutedDevice(const DeviceConfig &config)
{
    m_routed.push_back(std::make_unique<SimDevice>(config));
    m_routed.back()->setClock(m_clock);
    return m_routed.back().get();
}

// Searches depth first, starting with this device, so the first match wins if names repeat.
SimDevice *SimDevice::find(const QString &name)
{
    if (m_config.name == name)
        return this;
    for (const auto &child : m_routed)
        if (SimDevice *found = child->find(name))
            return found;
    return nullptr;
}

void SimDevice::setHandler(quint8 cmd, CommandHandler handler)
{
    m_handlers.insert(cmd, std::move(handler));
}

void SimDevice::removeHandler(quint8 cmd)
{
    m_handlers.remove(cmd);
}

// No value means no answer at all. A silent device neither counts the command nor notes its
// sender. Otherwise the first match decides: an injected error, a boot loader handler, the error
// for a device outside its application, then the normal handler.
std::optional<SimReply> SimDevice::handle(const SimCommand &command)
{
    if (isSilent())
        return std::nullopt;
    m_master = command.src;
    ++m_handled[command.cmd];
    std::optional<SimReply> reply;
    const auto injected = m_config.commandErrors.constFind(command.cmd);
    if (injected != m_config.commandErrors.constEnd()) {
        reply.emplace();
        reply->cmd = command.cmd;
        reply->err = quint8(*injected);
    } else if (m_config.state != DeviceState::Application && m_bootHandlers.contains(command.cmd)) {
        reply = m_bootHandlers.value(command.cmd)(*this, command);
    } else if (m_config.state != DeviceState::Application && command.cmd != ResetCommand &&
               command.cmd != VersionCommand) {
        reply.emplace();
        reply->cmd = command.cmd;
        reply->err =
            m_config.state == DeviceState::BootLoader ? BootLoaderActive : ApplicationInvalid;
    } else {
        const auto it = m_handlers.constFind(command.cmd);
        // An empty handler counts as an unknown command, as does one taken out with
        // removeHandler().
        if (it != m_handlers.constEnd() && *it) {
            reply = (*it)(*this, command);
        } else {
            reply.emplace();
            reply->cmd = command.cmd;
            reply->err = m_config.unknownCommandError;
        }
    }
    // Applied last, so it also changes the command byte of error replies; a handler that gave no
    // reply stays silent.
    const auto other = m_config.answerAs.constFind(command.cmd);
    if (reply && other != m_config.answerAs.constEnd())
        reply->cmd = quint8(*other);
    return reply;
}

void SimDevice::setBootLoaderHandler(quint8 cmd, CommandHandler handler)
{
    m_bootHandlers.insert(cmd, std::move(handler));
}

void SimDevice::setAsciiHandler(char letter, AsciiHandler handler)
{
    m_asciiHandlers.insert(letter, std::move(handler));
}

std::optional<QByteArray> SimDevice::handleAscii(const QByteArray &text)
{
    // Only the first character selects the handler, which gets the whole text. Empty text has no
    // first character, so it goes straight to E01.
    const auto it =
        text.isEmpty() ? m_asciiHandlers.constEnd() : m_asciiHandlers.constFind(text[0]);
    if (it != m_asciiHandlers.constEnd() && *it)
        return (*it)(*this, text);
    return QByteArray("E01");
}

// Goes round the configured samples: with three of them the order is 0, 1, 2, 0. The list must not
// be empty, as its size is the divisor.
std::array<quint16, 3> SimDevice::nextNoiseSample()
{
    const auto &samples = m_config.noiseSamples;
    const std::array<quint16, 3> sample = samples[m_noiseIndex % samples.size()];
    m_noiseIndex = (m_noiseIndex + 1) % samples.size();
    return sample;
}

} // namespace kelvosim
