#pragma once

// The 16-byte key made from a service selector and a password, and the test
// that turns an 8-byte service entry into a service level: the entry is
// enciphered with TEA under the key and must then equal the check constant,
// its first byte aside, which is the level.

#include "ServiceModeSettings.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

class CServiceKey
{
public:
    explicit CServiceKey(const ServiceModeSettings &settings = ServiceModeSettings{});

    void SetSettings(const ServiceModeSettings &settings) { m_settings = settings; }
    const ServiceModeSettings &settings() const { return m_settings; }

    // All 16 bytes 0.
    void Clear();
    // The key base text with the text's characters folded in by XOR from byte 0
    // on, wrapping after byte 15; gives the position after the last character.
    std::size_t Reset(std::string_view text);
    // Selector, separator byte and password folded over the key base in turn.
    void BuildKey(std::string_view selector, std::string_view password);
    // TEA, 32 cycles, on one block of two little-endian words.
    void Encipher(uint8_t block[8]) const;
    // The level the entry grants under the current key, 0 for none.
    uint8_t TestEntry(const uint8_t entry[8]) const;
    // The highest-numbered built-in entry that passes decides: the level after
    // applying a selector and password (0 when none passes).
    uint8_t TestBuiltInEntries() const;

    const std::array<uint8_t, 16> &bytes() const { return m_key; }
    uint32_t word(std::size_t i) const;

private:
    std::size_t Fold(std::size_t position, std::string_view text);

    ServiceModeSettings m_settings;
    std::array<uint8_t, 16> m_key{};
};
