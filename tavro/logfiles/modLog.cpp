/*
 * Copies the log options between the settings file and an AutoLogOptions, one key per field. Load
 * and save spell out the key names separately, so a renamed key must be changed in both or a saved
 * value is no longer found.
 */
#include "modLog.h"

#include "CIniFile.h"

namespace modLog {

namespace {

QString section()
{
    return QString::fromLatin1(Section);
}

} // namespace

void loadLogSettings(const CIniFile &ini, AutoLogOptions &options, bool &showMilliseconds)
{
    // The fallbacks come from a freshly built object, so values the caller already had in
    // `options` do not survive a load.
    const AutoLogOptions defaults;
    options.LogFlags = ini.GetNumber(section(), QStringLiteral("LogFlags"), defaults.LogFlags);
    options.RxMarker = ini.GetString(section(), QStringLiteral("RxMarker"), defaults.RxMarker);
    options.TxMarker = ini.GetString(section(), QStringLiteral("TxMarker"), defaults.TxMarker);
    options.FormatMilliseconds =
        ini.GetString(section(), QStringLiteral("FormatMilliseconds"), defaults.FormatMilliseconds);
    options.ByteDelimiter =
        ini.GetString(section(), QStringLiteral("ByteDelimiter"), defaults.ByteDelimiter);
    // Any number except 0 counts as true, which covers the -1 that saveLogSettings() writes.
    showMilliseconds = ini.GetNumber(section(), QStringLiteral("ShowMilliseconds"), 0) != 0;
}

void saveLogSettings(CIniFile &ini, const AutoLogOptions &options, bool showMilliseconds)
{
    ini.WriteNumber(section(), QStringLiteral("LogFlags"), options.LogFlags);
    ini.WriteString(section(), QStringLiteral("RxMarker"), options.RxMarker);
    ini.WriteString(section(), QStringLiteral("TxMarker"), options.TxMarker);
    ini.WriteString(section(), QStringLiteral("FormatMilliseconds"), options.FormatMilliseconds);
    ini.WriteString(section(), QStringLiteral("ByteDelimiter"), options.ByteDelimiter);
    ini.WriteNumber(section(), QStringLiteral("ShowMilliseconds"), showMilliseconds ? -1 : 0);
}

} // namespace modLog
