/*
 * Reads the start and transport options of the configuration program from the ini file and writes
 * back the one flag that changes at run time.
 */
#include "StelvaneSettings.h"

#include "CIniFile.h"

namespace {
const QString section = QStringLiteral("Stelvane");
}

void StelvaneSettings::load(const CIniFile &ini)
{
    params = ini.GetString(section, QStringLiteral("Params"), QString());
    // If this is empty, localTransport() uses the connection's local IP instead.
    transportIP =
        ini.GetString(section, QStringLiteral("TransportIP"), QStringLiteral("127.0.0.1"));
    // Flags are stored as numbers; any value other than 0 counts as true.
    showStartMessage = ini.GetNumber(section, QStringLiteral("ShowStartMessage"), 1) != 0;
    tavroVisible = ini.GetNumber(section, QStringLiteral("TavroVisible"), 0) != 0;
    transportPort = ini.GetNumber(section, QStringLiteral("TransportPort"), defaultTransportPort);
    transportUSB = ini.GetNumber(section, QStringLiteral("TransportUSB"), 0) != 0;
    transportCOM = ini.GetNumber(section, QStringLiteral("TransportCOM"), 0) != 0;
    transportALL = ini.GetNumber(section, QStringLiteral("TransportALL"), 0) != 0;
}

void StelvaneSettings::save(CIniFile &ini) const
{
    ini.WriteNumber(section, QStringLiteral("ShowStartMessage"), showStartMessage ? 1 : 0);
}
