#pragma once

#include "AutoLogOptions.h"

class CIniFile;

// The [AutoLog] option keys in the settings file.
namespace modLog {

inline constexpr const char *Section = "AutoLog";

// Reads LogFlags, RxMarker, TxMarker, FormatMilliseconds, ByteDelimiter and
// ShowMilliseconds (missing keys give their defaults).
void loadLogSettings(const CIniFile &ini, AutoLogOptions &options, bool &showMilliseconds);
// Writes the same keys back (numbers as numbers, texts as texts).
void saveLogSettings(CIniFile &ini, const AutoLogOptions &options, bool showMilliseconds);

} // namespace modLog
