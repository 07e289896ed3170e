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
class SimDevice;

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
    void removeHandler(quint8 cmd);
    bool hasHandler(quint8 cmd) const { return m_handlers.contains(cmd); }
    // Runs the command's handler; a command without one is refused with the
    // configured error byte.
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

private:
    DeviceConfig m_config;
    quint8 m_mode = 0;
    quint8 m_master = 0x11;
    QHash<quint8, CommandHandler> m_handlers;
    QHash<char, AsciiHandler> m_asciiHandlers;
    QHash<quint8, int> m_handled;
    std::deque<SimReply> m_pollReplies;
    std::vector<std::unique_ptr<SimDevice>> m_routed;
    std::unique_ptr<Concentrator> m_concentrator;
};

} // namespace kelvosim
