#pragma once

#include <QtGlobal>

// The decisions of menu commands that depend on the connected reader.
namespace MenuCommandRules {

// Which read and write windows "&Read..." and "&Write..." open: the UHF
// family's for a UHF device (device type 0, before any version reply,
// counts as one), else the bus family's in bus mode, else the ASCII
// family's.
enum class TagWindowFamily { Uhf, Bus, Ascii };
TagWindowFamily tagWindowFamily(qint32 deviceType, bool busMode);

// The HF diagnosis window needs this firmware ("V1.0C").
constexpr qint32 HfDiagnosticsFirmware = 0x10C;

// Whether a tick of the noise monitor's timer asks the reader for its
// status: a reader of the two UHF sets from firmware 0x111, or the
// long-range HF reader 0x2026.
bool noiseTimerAsksStatus(qint32 deviceType, qint32 firmwareVersion);
constexpr qint32 NoiseStatusFirmware = 0x111;

} // namespace MenuCommandRules
