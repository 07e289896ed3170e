#pragma once

#include "SimConfig.h"

#include <QByteArray>

// A simulated reader of the UHF family at bus address 0x3F with the given
// firmware (major * 256 + minor) and factory image.
inline kelvosim::DeviceConfig uhfSimReader(quint16 deviceType, qint32 firmware,
                                           const QByteArray &image)
{
    kelvosim::DeviceConfig d;
    d.name = QStringLiteral("uhf");
    d.address = 0x3F;
    d.deviceType = deviceType;
    d.family = kelvosim::ReaderFamily::Uhf;
    d.firmwareMajor = quint8(firmware >> 8);
    d.firmwareMinor = quint8(firmware & 0xFF);
    d.uhfImage = image;
    return d;
}
