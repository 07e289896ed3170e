#pragma once

#include "SimCommand.h"
#include "SimConfig.h"
#include "SimReply.h"

#include <QByteArray>
#include <QHash>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kelvosim {

class Concentrator;
class SimClock;
class SimDevice;

// A transponder as the reader sees it while the simulator runs: its
// configuration, its memory as written so far and whether it is in the field.
struct TagState
{
    TagConfig config;
    QByteArray uid;
    QByteArray memory; // blockSize * blockCount bytes
    std::vector<bool> locked;
    quint8 afi = 0;
    // Gen2 banks (reserved, EPC, TID, user).
    QByteArray banks[4];
    // Gen2 lock bits, as the Lock command's action bits lay them out: a pair
    // (password lock, permanent lock) per area, kill password in bits 9-8,
    // then access password, EPC, TID, user in bits 1-0.
    quint16 gen2LockBits = 0;
    // NXP chip states: read protection and the EAS bit.
    bool readProtected = false;
    bool easEnabled = false;
    // Set by the control API: overrides the presence schedule.
    std::optional<bool> forcedPresent;
    bool killed = false;
    // Reported by the last inventory (to tell that it has left since).
    bool reported = false;
};

// Answers one command; an empty result sends nothing.
using CommandHandler = std::function<std::optional<SimReply>(SimDevice &, const SimCommand &)>;
// Answers one ASCII command text (without STX, check character and CR LF)
// with the reply text; an empty result sends nothing.
using AsciiHandler = std::function<std::optional<QByteArray>(SimDevice &, const QByteArray &)>;

// One simulated bus device: its identity (kept as a DeviceConfig, which tests
// may change at any time), its table of command handlers, its faults, and for
// a router the devices behind it. New commands are one handler each, in the
// standard table (StandardCommands) or set on one device with setHandler.
class SimDevice
{
public:
    explicit SimDevice(const DeviceConfig &config);
    ~SimDevice();
    SimDevice(const SimDevice &) = delete;
    SimDevice &operator=(const SimDevice &) = delete;

    DeviceConfig &config() { return m_config; }
    const DeviceConfig &config() const { return m_config; }
    const QString &name() const { return m_config.name; }
    quint8 address() const { return m_config.address; }
    void setAddress(quint8 address) { m_config.address = address; }
    quint32 serialNumber() const { return m_config.serialNumber; }
    quint16 deviceType() const { return m_config.deviceType; }
    int baudRate() const { return m_config.baudRate; }
    void setBaudRate(int rate) { m_config.baudRate = rate; }
    Faults &faults() { return m_config.faults; }

    // The mode byte of the last mode command (1 polling, 2 report; 0 none).
    quint8 mode() const { return m_mode; }
    void setMode(quint8 mode) { m_mode = mode; }
    // The master of the last command; the device's own messages go there.
    quint8 masterAddress() const { return m_master; }
    void setMasterAddress(quint8 master) { m_master = master; }

    // Routers.
    bool isRouter() const { return m_config.router; }
    const std::vector<std::unique_ptr<SimDevice>> &routedDevices() const { return m_routed; }
    SimDevice *addRoutedDevice(const DeviceConfig &config);
    // This device or one behind it, by name.
    SimDevice *find(const QString &name);

    // Concentrators (null for other devices).
    Concentrator *concentrator() const { return m_concentrator.get(); }

    // The command table.
    void setHandler(quint8 cmd, CommandHandler handler);
    // A command the boot loader itself answers (the others get its error
    // byte while it runs).
    void setBootLoaderHandler(quint8 cmd, CommandHandler handler);
    void removeHandler(quint8 cmd);
    // The handler of that command (none when the device does not know it).
    CommandHandler handler(quint8 cmd) const { return m_handlers.value(cmd); }
    bool hasHandler(quint8 cmd) const { return m_handlers.contains(cmd); }
    // Runs the command's handler; a command without one is refused with the
    // configured error byte. A restarting device stays silent; the boot loader
    // answers every command but 1 and 2 with its error byte; an injected error
    // replaces the reply, and "answer as" changes its command code.
    std::optional<SimReply> handle(const SimCommand &command);

    // The ASCII table, by the command's first character.
    void setAsciiHandler(char letter, AsciiHandler handler);
    // Runs the handler of the text's first character; an unknown command gets
    // "E01" (invalid command).
    std::optional<QByteArray> handleAscii(const QByteArray &text);

    // Replies handed out one by one to poll commands (tag data a polled reader
    // has collected, for example); an empty queue gets the plain poll reply.
    std::deque<SimReply> &pollReplies() { return m_pollReplies; }

    // How many commands this device has handled, by command code.
    int handledCount(quint8 cmd) const { return m_handled.value(cmd); }

    // The clock the device's schedules run on (the bus's; a device on its own
    // has a clock of its own).
    SimClock &clock() const;
    void setClock(SimClock *clock);

    // Restarts: silent for the configured time, then back in the application
    // with its mode reset (1 [] and power-on); a device in the measurement
    // application reports its application's type again.
    void restart();
    // Restarts into the measurement application, which reports `type` until
    // the next restart (1 [AA AA 01]).
    void restartIntoMeasurement(quint16 type);
    bool isSilent() const;
    void setState(DeviceState state) { m_config.state = state; }

    // The tag field.
    std::vector<TagState> &tags() { return m_tags; }
    bool isPresent(const TagState &tag) const;
    std::vector<TagState *> presentTags();
    TagState *tag(const QString &name);
    // The present tag whose UID, sized as the reader family sizes serial
    // numbers of `tagType` for a request, is `serial`.
    TagState *findTag(const QByteArray &serial, quint8 tagType);
    // Adds a tag to the field at runtime.
    TagState &addTag(const TagConfig &config);

    // Configuration images, persistent while the simulator runs.
    QByteArray &hfBlock() { return m_hfBlock; }
    QByteArray &uhfImage() { return m_uhfImage; }
    QByteArray &powerTable() { return m_powerTable; }
    // The next noise triple of the configured noise samples (the caller
    // checks that there are some).
    std::array<quint16, 3> nextNoiseSample();
    void factoryReset();
    // The UHF image size that the firmware version uses.
    int uhfImageSize() const;

    // The tag finder's sweep range in dBm: as configured so far, and as the
    // last step start or full-power start put in force.
    struct FinderRange
    {
        int min = 27;
        int inc = 1;
        int max = 27;
    };
    FinderRange finderPending;
    FinderRange finderActive;
    bool finderConfigured = false;

    // Mifare conversation.
    int mifareSelected = -1;       // index into tags(), -1: none
    qint64 mifareFirstSelect = -1; // clock time of the first select, -1: none

private:
    DeviceConfig m_config;
    quint8 m_mode = 0;
    std::size_t m_noiseIndex = 0;
    quint8 m_master = 0x11;
    QHash<quint8, CommandHandler> m_handlers;
    QHash<quint8, CommandHandler> m_bootHandlers;
    QHash<char, AsciiHandler> m_asciiHandlers;
    QHash<quint8, int> m_handled;
    std::deque<SimReply> m_pollReplies;
    std::vector<std::unique_ptr<SimDevice>> m_routed;
    std::unique_ptr<Concentrator> m_concentrator;
    std::unique_ptr<SimClock> m_ownClock;
    SimClock *m_clock;
    qint64 m_silentUntil = -1;
    // The application's device type while the measurement application runs.
    std::optional<quint16> m_applicationType;
    std::vector<TagState> m_tags;
    QByteArray m_hfBlock;
    QByteArray m_uhfImage;
    QByteArray m_powerTable;
};

} // namespace kelvosim
