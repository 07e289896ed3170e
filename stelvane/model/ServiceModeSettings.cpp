/*
 * Builds settings from four hexadecimal texts, starting from the defaults. Each text is decoded
 * completely and replaces its bytes only when their number fits exactly; one bad text yields no
 * settings at all, so a caller never gets a half-replaced set.
 */
#include "ServiceModeSettings.h"

#include <vector>

namespace {

// Hexadecimal pairs, blanks between pairs allowed; none on any other character
// or an odd digit count.
std::optional<std::vector<uint8_t>> hexBytes(const std::string &text)
{
    std::vector<uint8_t> bytes;
    // The first digit of a pair, or -1 between pairs. "4B 0C" gives 0x4B and 0x0C, but "4 B" fails
    // because the blank splits a pair.
    int high = -1;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c == ' ' && high < 0)
            continue;
        else
            return std::nullopt;
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(uint8_t(high << 4 | digit));
            high = -1;
        }
    }
    if (high >= 0)
        return std::nullopt;
    return bytes;
}

template <std::size_t N>
bool take(const std::string &text, std::array<uint8_t, N> &out)
{
    if (text.empty())
        return true;
    const auto bytes = hexBytes(text);
    if (!bytes || bytes->size() != N)
        return false;
    std::copy(bytes->begin(), bytes->end(), out.begin());
    return true;
}

} // namespace

std::optional<ServiceModeSettings>
ServiceModeSettings::fromHexTexts(const std::string &keyBase, const std::string &separator,
                                  const std::string &entries, const std::string &checkConstant)
{
    ServiceModeSettings settings;
    // The separator and entries go through arrays preloaded with their defaults, as an empty text
    // leaves its target untouched and the copy back below then restores the same values.
    std::array<uint8_t, 1> sep{settings.separator};
    std::array<uint8_t, EntryBytes * EntryCount> all{};
    for (std::size_t i = 0; i < EntryCount; ++i)
        std::copy(settings.entries[i].begin(), settings.entries[i].end(),
                  all.begin() + long(i * EntryBytes));
    if (!take(keyBase, settings.keyBase) || !take(separator, sep) || !take(entries, all) ||
        !take(checkConstant, settings.checkConstant) || settings.checkConstant[0] != 0)
        return std::nullopt;
    settings.separator = sep[0];
    // Entry i takes the eight bytes from i * 8, so entry 2 gets bytes 16 to 23.
    for (std::size_t i = 0; i < EntryCount; ++i)
        std::copy(all.begin() + long(i * EntryBytes), all.begin() + long((i + 1) * EntryBytes),
                  settings.entries[i].begin());
    return settings;
}
