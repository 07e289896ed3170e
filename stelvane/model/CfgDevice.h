#pragma once

// What the configuration model needs of a device record: its identity, where
// it is (a file entry, or the port " OFFLINE" for devices known only from
// files) and the configuration image it keeps. The device list's records
// carry one of these.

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

    // A fresh image of this size, every area not loaded.
    void PrepareImage(std::size_t size) { image.assign(size, 0); }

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
