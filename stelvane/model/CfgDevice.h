#pragma once

// What the configuration model needs of a device record: its identity, where
// it is (a file entry, or the port " OFFLINE" for devices known only from
// files) and the configuration image it keeps. The device list's records
// carry one of these.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct CfgDevice
{
    static constexpr const char *OfflinePort = " OFFLINE";

    uint32_t serialNumber = 0;
    uint16_t deviceType = 0;
    uint16_t programVersion = 0;
    uint32_t configId = 0;
    // The name of its description program ("m_descriptionId").
    std::string descriptionId;
    std::string portName;
    bool fileEntry = false;
    std::string filePath;

    // The configuration image: per memory area a status byte and its data.
    std::vector<uint8_t> image;
    // The device's image as last checked against its reference copies.
    std::vector<uint8_t> imageCopy;
    bool imageDirty = true;
    bool imageValid = false;

    // Makes the image at least size bytes. A device's image is cleared (its
    // areas are read again); a file entry keeps what its file loaded, unless
    // the image had to grow.
    bool PrepareImage(std::size_t size)
    {
        size &= 0xFFFF;
        const bool grow = image.size() < size;
        if (grow)
            image.resize(size);
        if (grow || !fileEntry) {
            std::fill(image.begin(), image.begin() + long(size), uint8_t(0));
            imageDirty = true;
            imageValid = false;
        }
        return true;
    }

    // "v%X.%02X typ:%04X cfg:%08X".
    std::string VersionCfgText() const
    {
        char text[64];
        std::snprintf(text, sizeof text, "v%X.%02X typ:%04X cfg:%08X",
                      unsigned(programVersion >> 8), unsigned(programVersion & 0xFF),
                      unsigned(deviceType), unsigned(configId));
        return text;
    }
};
