#pragma once

#include <QByteArray>
#include <QtGlobal>

// What the reply handlers and the reader commands ask of the UHF reader
// family's register image. Its owner implements it; tests use fakes.
class UhfConfigReplies
{
public:
    virtual ~UhfConfigReplies() = default;

    // The register image learns the reader's type and firmware.
    virtual void setUhfConfigDevice(qint32 deviceType, qint32 firmwareVersion) = 0;
    // The UHF configuration area 2; false when it was not taken.
    virtual bool zubConfigReceived(const QByteArray &data) = 0;
    virtual void showZubSettings() = 0;
    // The power table (area 0x80), the bytes after the area byte, at least
    // the 50 of the table.
    virtual void showZubPowerTable(const QByteArray &data) = 0;
    // The reader may be configured directly (not only with Stelvane).
    virtual bool configurationEnable() const = 0;
};
