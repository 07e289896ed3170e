#pragma once

#include "SimConfig.h"
#include "SimTag.h"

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

// A simulated Gen2 reader of the given type at bus address 0x3F with one Gen2
// tag in its field: the EPC as given, TID E2801105. Tests add the tag's
// passwords and memory banks.
inline kelvosim::DeviceConfig gen2SimReader(quint16 deviceType, const QByteArray &epc)
{
    kelvosim::DeviceConfig d;
    d.name = QStringLiteral("uhf");
    d.address = 0x3F;
    d.family = kelvosim::ReaderFamily::Uhf;
    d.deviceType = deviceType;
    kelvosim::TagConfig t;
    t.name = QStringLiteral("epc");
    t.type = kelvosim::tagtype::Gen2;
    t.uid = epc;
    t.tid = QByteArray::fromHex("E2801105");
    d.tags.push_back(t);
    return d;
}
