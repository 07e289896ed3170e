#pragma once

#include <QString>
#include <QtGlobal>

class CIniFile;

// The [Stelvane] keys: how the configuration program is started and how it
// reaches the device while it runs.
struct StelvaneSettings
{
    static constexpr qint32 defaultTransportPort = 11111;

    QString params;
    QString transportIP = QStringLiteral("127.0.0.1");
    bool showStartMessage = true;
    bool tavroVisible = false;
    qint32 transportPort = defaultTransportPort;
    bool transportUSB = false;
    bool transportCOM = false;
    bool transportALL = false;

    // modStelvane.loadConfigToolSettings / saveConfigToolSettings (only
    // "ShowStartMessage" is ever written).
    void load(const CIniFile &ini);
    void save(CIniFile &ini) const;
};
