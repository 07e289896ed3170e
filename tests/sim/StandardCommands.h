#pragma once

#include "SimDevice.h"

#include <span>

namespace kelvosim {

// The command tables every simulated device starts with. A new command is one
// handler function and one row here; a test may also set a handler on one
// device (SimDevice::setHandler).
struct CommandEntry
{
    quint8 cmd;
    const char *name;
    std::optional<SimReply> (*handler)(SimDevice &, const SimCommand &);
};

struct AsciiEntry
{
    char letter;
    std::optional<QByteArray> (*handler)(SimDevice &, const QByteArray &);
};

std::span<const CommandEntry> standardCommands();
std::span<const AsciiEntry> standardAsciiCommands();

// Error bytes of device replies used by the standard commands.
namespace replyerror {
inline constexpr quint8 InvalidData = 0x28;
inline constexpr quint8 CommandRefused = 0x35;
} // namespace replyerror

namespace commands {

// 2: serial number, device type, firmware and hardware versions.
std::optional<SimReply> versionRequest(SimDevice &device, const SimCommand &command);
// 4 [serial (4, LSB first), type (2, LSB first), new address]: the device
// whose serial number and type match takes the address and answers from it;
// the others stay silent.
std::optional<SimReply> setAddress(SimDevice &device, const SimCommand &command);
// 9 [area, operation]: the region code (0x8F 0x41 -> 8F region 41) and a
// concentrator's burst length (6 0x40 -> 6 length).
std::optional<SimReply> configRequest(SimDevice &device, const SimCommand &command);
// 10 [1 or 2]: polling or report mode; 10 [3, baud code]: answers at the old
// rate, then runs at code * 9600.
std::optional<SimReply> setMode(SimDevice &device, const SimCommand &command);
// 11: the next queued poll reply, or an empty reply.
std::optional<SimReply> poll(SimDevice &device, const SimCommand &command);
// 0x37: a concentrator's acknowledgement; no reply.
std::optional<SimReply> acknowledge(SimDevice &device, const SimCommand &command);

// "V": "V", the firmware as six hexadecimal digits (major * 256 + minor), the
// device type as four and the serial number as eight.
std::optional<QByteArray> asciiVersion(SimDevice &device, const QByteArray &text);

} // namespace commands

} // namespace kelvosim
