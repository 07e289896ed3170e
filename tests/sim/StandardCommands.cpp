#include "StandardCommands.h"

#include "Concentrator.h"
#include "KelvoBytes.h"
#include "ReplyFrames.h"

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

quint32 littleEndian(const QByteArray &data, int offset, int count)
{
    quint32 v = 0;
    for (int i = count - 1; i >= 0; --i)
        v = (v << 8) | quint8(data[offset + i]);
    return v;
}

bool isBaudCode(int code)
{
    return code == 1 || code == 2 || code == 3 || code == 4 || code == 6 || code == 12 ||
           code == 24;
}

constexpr CommandEntry commandTable[] = {
    {2, "version", &commands::versionRequest},
    {4, "set address", &commands::setAddress},
    {9, "config", &commands::configRequest},
    {10, "mode", &commands::setMode},
    {11, "polling", &commands::poll},
    {kelvo::MessageNumberTag, "acknowledge", &commands::acknowledge},
};

constexpr AsciiEntry asciiTable[] = {
    {'V', &commands::asciiVersion},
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

std::optional<SimReply> versionRequest(SimDevice &device, const SimCommand &command)
{
    return reply(command, 0, ReplyFrames::versionData(device.config()));
}

std::optional<SimReply> setAddress(SimDevice &device, const SimCommand &command)
{
    if (command.data.size() != 7)
        return reply(command, replyerror::InvalidData);
    if (littleEndian(command.data, 0, 4) != device.serialNumber() ||
        littleEndian(command.data, 4, 2) != device.deviceType())
        return std::nullopt; // the message is for another device
    const quint8 address = quint8(command.data[6]);
    if (address == 0)
        return reply(command, replyerror::InvalidData);
    device.setAddress(address);
    return reply(command);
}

std::optional<SimReply> configRequest(SimDevice &device, const SimCommand &command)
{
    const QByteArray &d = command.data;
    if (d.size() == 2 && quint8(d[0]) == 0x8F && quint8(d[1]) == 0x41)
        return reply(command, 0, bytes({0x8F, device.config().regionCode, 0x41}));
    if (d.size() == 2 && quint8(d[0]) == 6 && quint8(d[1]) == 0x40 && device.concentrator())
        return reply(command, 0, bytes({6, quint8(device.concentrator()->burstLength())}));
    return reply(command, device.config().unknownCommandError);
}

std::optional<SimReply> setMode(SimDevice &device, const SimCommand &command)
{
    const QByteArray &d = command.data;
    if (d.size() == 1 && (d[0] == 1 || d[0] == 2)) {
        device.setMode(quint8(d[0]));
        return reply(command);
    }
    if (d.size() == 2 && d[0] == 3 && isBaudCode(quint8(d[1]))) {
        SimReply r = reply(command);
        const int rate = quint8(d[1]) * 9600;
        r.afterSent = [&device, rate] { device.setBaudRate(rate); };
        return r;
    }
    return reply(command, replyerror::InvalidData);
}

std::optional<SimReply> poll(SimDevice &device, const SimCommand &command)
{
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
    return std::nullopt;
}

std::optional<QByteArray> asciiVersion(SimDevice &device, const QByteArray &)
{
    const DeviceConfig &c = device.config();
    const int firmware = c.firmwareMajor * 256 + c.firmwareMinor;
    return QStringLiteral("V%1%2%3")
        .arg(firmware, 6, 16, QLatin1Char('0'))
        .arg(c.deviceType, 4, 16, QLatin1Char('0'))
        .arg(c.serialNumber, 8, 16, QLatin1Char('0'))
        .toUpper()
        .toLatin1();
}

} // namespace commands

} // namespace kelvosim
