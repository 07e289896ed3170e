/*
 * Derives the key by XOR over a 16-byte ring and decides service levels by enciphering entries, so
 * nothing is ever deciphered. The tests use whatever key is held at that moment, so BuildKey comes
 * first. Replacing the settings does not rebuild a key made from the old ones.
 */
#include "CServiceKey.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr uint32_t TeaDelta = 0x9E3779B9;
constexpr int TeaCycles = 32;

uint32_t le32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void putLe32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
} // namespace

CServiceKey::CServiceKey(const ServiceModeSettings &settings)
    : m_settings(settings)
{}

void CServiceKey::Clear()
{
    m_key.fill(0);
}

std::size_t CServiceKey::Fold(std::size_t position, std::string_view text)
{
    // The returned position lets the next piece continue the ring: after a 10-character selector
    // the separator goes to byte 10, and the password starts at byte 11 and wraps to byte 0 after
    // five characters.
    for (char c : text)
        m_key[position++ % m_key.size()] ^= uint8_t(c);
    return position % m_key.size();
}

std::size_t CServiceKey::Reset(std::string_view text)
{
    m_key = m_settings.keyBase;
    return Fold(0, text);
}

void CServiceKey::BuildKey(std::string_view selector, std::string_view password)
{
    std::size_t position = Reset({});
    position = Fold(position, selector);
    const char separator = char(m_settings.separator);
    position = Fold(position, std::string_view(&separator, 1));
    Fold(position, password);
}

uint32_t CServiceKey::word(std::size_t i) const
{
    return le32(m_key.data() + 4 * (i & 3));
}

void CServiceKey::Encipher(uint8_t block[8]) const
{
    uint32_t left = le32(block), right = le32(block + 4), sum = 0;
    const uint32_t k0 = word(0), k1 = word(1), k2 = word(2), k3 = word(3);
    for (int i = 0; i < TeaCycles; ++i) {
        sum += TeaDelta;
        left += ((right << 4) + k0) ^ (right + sum) ^ ((right >> 5) + k1);
        // Uses the left half just updated above, so these two steps cannot be swapped.
        right += ((left << 4) + k2) ^ (left + sum) ^ ((left >> 5) + k3);
    }
    putLe32(block, left);
    putLe32(block + 4, right);
}

uint8_t CServiceKey::TestEntry(const uint8_t entry[8]) const
{
    uint8_t copy[8];
    std::memcpy(copy, entry, sizeof copy);
    Encipher(copy);
    const uint8_t level = copy[0];
    // The level is saved and its byte zeroed, so a match needs a check constant whose first byte
    // is 0.
    copy[0] = 0;
    return std::equal(copy, copy + 8, m_settings.checkConstant.begin()) ? level : 0;
}

uint8_t CServiceKey::TestBuiltInEntries() const
{
    uint8_t level = 0;
    for (const auto &entry : m_settings.entries)
        if (const uint8_t granted = TestEntry(entry.data()))
            level = granted;
    return level;
}
