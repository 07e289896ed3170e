#pragma once

// The values the service key test is built from: the key base text, the
// separator byte, the five service entries and the check constant. They are
// settings, not constants baked into the program, so a site can replace the
// default passwords; the defaults below are what a fresh installation uses
// (selector "service", password "kelvo-1" to "kelvo-5" for levels 1 to 5).

#include <array>
#include <cstdint>
#include <optional>
#include <string>

struct ServiceModeSettings
{
    static constexpr std::size_t KeyBytes = 16;
    static constexpr std::size_t EntryBytes = 8;
    static constexpr std::size_t EntryCount = 5;
    using Entry = std::array<uint8_t, EntryBytes>;

    std::array<uint8_t, KeyBytes> keyBase = {'S', 't', 'e', 'l', 'v', 'a', 'n', 'e',
                                             ' ', 's', 'e', 'r', 'v', 'i', 'c', 'e'};
    uint8_t separator = ':';
    std::array<Entry, EntryCount> entries = {{
        {0xCC, 0xAE, 0x65, 0x96, 0xD4, 0xDB, 0x3A, 0x38},
        {0x1B, 0x38, 0xE6, 0x3E, 0x51, 0x56, 0xA3, 0xA2},
        {0x03, 0x27, 0x68, 0xEF, 0xF1, 0x37, 0x13, 0x8D},
        {0x7B, 0x93, 0xC7, 0x5B, 0x54, 0xAE, 0xB5, 0x76},
        {0x21, 0xBA, 0x1B, 0x54, 0xEE, 0x79, 0x95, 0xD4},
    }};
    // Its first byte is 0: the enciphered entry's first byte is the level.
    Entry checkConstant = {0x00, 'K', 'E', 'L', 'V', 'O', 0x5A, 0xA5};

    // The settings with the given values in hexadecimal text replacing the
    // defaults (an empty text keeps its default): the key base (16 bytes), the
    // separator (1), the five entries back to back (40) and the check constant
    // (8, its first byte 0). None when a text is not of that form.
    static std::optional<ServiceModeSettings> fromHexTexts(const std::string &keyBase,
                                                           const std::string &separator,
                                                           const std::string &entries,
                                                           const std::string &checkConstant);
};
