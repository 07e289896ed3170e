#pragma once

// The simulator set-up most bus tests use: one reader on one link (link the
// test with kelvo_sim).

#include "SimConfig.h"

namespace testsupport {

inline constexpr int kSimReaderAddress = 0x3F;

inline kelvosim::SimConfig oneReaderConfig(const kelvosim::LinkConfig &link,
                                           int address = kSimReaderAddress)
{
    kelvosim::SimConfig config;
    kelvosim::DeviceConfig reader;
    reader.name = QStringLiteral("reader");
    reader.address = address;
    config.devices.push_back(reader);
    config.links.push_back(link);
    return config;
}

} // namespace testsupport
