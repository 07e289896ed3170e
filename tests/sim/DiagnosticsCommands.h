#pragma once

#include "SimDevice.h"

namespace kelvosim {

// What a reader sends for the diagnostics of a master: the spectrum of its
// measurement application, the reader test, the power sweep and the tag
// finder's sweep. Handlers like those of StandardCommands.
namespace diagnostics {

// The sub-command tag of the spectrum requests (16 [02 F0 ...], 16 [04 F0 n]).
inline constexpr quint8 SpectrumTag = 0xF0;
inline constexpr int SpectrumPoints = 256;
inline constexpr int SpectrumBlockValues = 16;

// 16: the spectrum requests; every other 16 goes to the Mifare handler.
std::optional<SimReply> spectrumOrMifare(SimDevice &device, const SimCommand &command);
// 12 []: acknowledged, then a measurement message (13, the 10-byte UHF
// form: status, error flags, temperature, current power, power setting, a
// spare byte, successful scans) per step and the command frame 12.
std::optional<SimReply> readerTest(SimDevice &device, const SimCommand &command);
// 133 [FF]: acknowledged; then the power sweep or the tag finder's sweep as
// the device is configured: a 19-byte status per power step (RF mode 8,
// the power in 0.1 dBm at bytes 9-10), the tag reads (65) and a status with
// RF mode 0 at the last power.
std::optional<SimReply> trigger(SimDevice &device, const SimCommand &command);
// 9: the tag finder's settings ([8A 1C ...], [80 1C ...], [8A 12 04],
// [8A 16 04], [99 1C ...], [A0 1C ...]) are stored and acknowledged; every
// other 9 goes to the configuration handler.
std::optional<SimReply> finderOrConfig(SimDevice &device, const SimCommand &command);

// The built-in spectrum: point i (1 to 256) is 100 + 7·(i mod 13), point
// 129 is 3000; each value is the square of its point (negative for odd
// points, which the master shows by magnitude).
std::vector<qint32> defaultSpectrum();
// The 19-byte status of a power step.
QByteArray sweepStatus(quint8 rfMode, qint16 powerTenths);

} // namespace diagnostics

} // namespace kelvosim
