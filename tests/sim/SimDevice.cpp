#include "SimDevice.h"

#include "Concentrator.h"
#include "ReplyFrames.h"
#include "StandardCommands.h"

namespace kelvosim {

SimDevice::SimDevice(const DeviceConfig &config)
    : m_config(config)
    , m_master(config.masterAddress)
{
    if (m_config.faults.escapeBytes)
        m_config.serialNumber = ReplyFrames::escapingSerial(m_config, m_config.masterAddress);
    for (const CommandEntry &entry : standardCommands())
        m_handlers.insert(entry.cmd, entry.handler);
    for (const AsciiEntry &entry : standardAsciiCommands())
        m_asciiHandlers.insert(entry.letter, entry.handler);
    // Devices behind a router live in its config only as the recipe for
    // building them.
    std::vector<DeviceConfig> routed;
    routed.swap(m_config.routedDevices);
    for (const DeviceConfig &child : routed)
        addRoutedDevice(child);
    if (m_config.concentrator)
        m_concentrator = std::make_unique<Concentrator>(*m_config.concentrator);
}

SimDevice::~SimDevice() = default;

SimDevice *SimDevice::addRoutedDevice(const DeviceConfig &config)
{
    m_routed.push_back(std::make_unique<SimDevice>(config));
    return m_routed.back().get();
}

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

std::optional<SimReply> SimDevice::handle(const SimCommand &command)
{
    m_master = command.src;
    ++m_handled[command.cmd];
    const auto it = m_handlers.constFind(command.cmd);
    if (it != m_handlers.constEnd() && *it)
        return (*it)(*this, command);
    SimReply refused;
    refused.cmd = command.cmd;
    refused.err = m_config.unknownCommandError;
    return refused;
}

void SimDevice::setAsciiHandler(char letter, AsciiHandler handler)
{
    m_asciiHandlers.insert(letter, std::move(handler));
}

std::optional<QByteArray> SimDevice::handleAscii(const QByteArray &text)
{
    const auto it =
        text.isEmpty() ? m_asciiHandlers.constEnd() : m_asciiHandlers.constFind(text[0]);
    if (it != m_asciiHandlers.constEnd() && *it)
        return (*it)(*this, text);
    return QByteArray("E01");
}

} // namespace kelvosim
