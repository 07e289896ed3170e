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
inline constexpr quint8 BootLoaderActive = 0x34;
} // namespace replyerror

namespace commands {

// 2: serial number, device type, firmware and hardware versions.
std::optional<SimReply> versionRequest(SimDevice &device, const SimCommand &command);
// 4 [serial (4, LSB first), type (2, LSB first), new address]: the device
// whose serial number and type match takes the address and answers from it;
// the others stay silent.
std::optional<SimReply> setAddress(SimDevice &device, const SimCommand &command);
// 9 [area, operation]: the region code (0x8F 0x41 -> 8F region 41), a
// concentrator's burst length (6 0x40 -> 6 length), Prog-H (07 40 -> 07 lo
// hi), the configuration image (02 41 -> 02 + HF block or UHF image; 02 38 +
// image stores it; 02 3E factory settings) and the power table (80 41 -> 80 +
// 50 bytes; 80 29 + 50 bytes stores it).
std::optional<SimReply> configRequest(SimDevice &device, const SimCommand &command);
// 10 [1 or 2]: polling or report mode; 10 [3, baud code]: answers at the old
// rate, then runs at code * 9600 (codes 1..96), or refuses, or switches
// without answering, as the device is configured.
std::optional<SimReply> setMode(SimDevice &device, const SimCommand &command);
// 11: the next queued poll reply, or an empty reply.
std::optional<SimReply> poll(SimDevice &device, const SimCommand &command);
// 12 []: the reader test of test firmware starts; acknowledged.
std::optional<SimReply> readerTestStart(SimDevice &device, const SimCommand &command);
// 0x37: a concentrator's acknowledgement; no reply.
std::optional<SimReply> acknowledge(SimDevice &device, const SimCommand &command);

// 1 []: restart (silent for a while); [BB BB]: restart into the boot loader;
// [AA AA] leaves the boot loader, [AA AA 01] starts the measurement
// application (device type 0x204C until the next restart of any kind). None
// of them is answered.
std::optional<SimReply> resetCommand(SimDevice &device, const SimCommand &command);
// 13: the status record (configured bytes, or the long-range HF record:
// 0, status, flags, power, modulation, temperature, three noise words; a
// UHF reader of the module generation (Gen2) its 19-byte module status;
// another UHF reader with noise samples its 14-byte measurement record).
// Noise samples, when configured, give each request the next triple.
std::optional<SimReply> status(SimDevice &device, const SimCommand &command);
// 17 []: the free channels; 17 [b]: b and the HF diagnosis measurement.
std::optional<SimReply> channels(SimDevice &device, const SimCommand &command);
// 23 [00]: Prog-S, or "no data".
std::optional<SimReply> progS(SimDevice &device, const SimCommand &command);
// 145: the plot data.
std::optional<SimReply> plotData(SimDevice &device, const SimCommand &command);

// ASCII: "+", "-" -> "Q2"; "A0FF", "A000" -> "Q2"; "F1".."F3" -> "Q2";
// "D" -> "D" + the status record in hexadecimal; "GFF00" -> "G00" + the HF
// block; "C00" + block -> "Q1"; "R" -> factory settings, "Q1"; "I" -> "@"
// records or CAN (no read); "L" + block -> "L", block, data; "L@0" -> "@0" +
// serial number; "W" + block + data -> "Q5". Bad arguments: "E02".
std::optional<QByteArray> asciiExecuted(SimDevice &device, const QByteArray &text);
std::optional<QByteArray> asciiOutput(SimDevice &device, const QByteArray &text);
std::optional<QByteArray> asciiRf(SimDevice &device, const QByteArray &text);
std::optional<QByteArray> asciiStatus(SimDevice &device, const QByteArray &text);
std::optional<QByteArray> asciiReadConfiguration(SimDevice &device, const QByteArray &text);
std::optional<QByteArray> asciiWriteConfiguration(SimDevice &device, const QByteArray &text);
std::optional<QByteArray> asciiFactoryReset(SimDevice &device, const QByteArray &text);
std::optional<QByteArray> asciiInventory(SimDevice &device, const QByteArray &text);
std::optional<QByteArray> asciiReadBlock(SimDevice &device, const QByteArray &text);
std::optional<QByteArray> asciiStandardRead(SimDevice &device, const QByteArray &text);
std::optional<QByteArray> asciiMultipleRead(SimDevice &device, const QByteArray &text);
std::optional<QByteArray> asciiWriteBlock(SimDevice &device, const QByteArray &text);

// "V": "V", the firmware as six hexadecimal digits (major * 256 + minor), the
// device type as four and the serial number as eight.
std::optional<QByteArray> asciiVersion(SimDevice &device, const QByteArray &text);

} // namespace commands

} // namespace kelvosim
