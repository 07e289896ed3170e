/*
 * Answers questions about a reader from its numeric device-type code alone, using fixed tables
 * built at compile time. The predicates look the code up through inSet, and two of them accept one
 * further type beside their table. The accessors return spans over the same tables, which live as
 * long as the program, so a caller may keep them. Nothing changes at run time, and the predicates
 * can be called in any order.
 */
#include "modDevProps.h"

#include <algorithm>

namespace modDevProps {

namespace {

constexpr std::array<quint16, 10> kHfCommand = {0x2026, 0x2029, 0x202C, 0x202D, 0x202F,
                                                0x2036, 0x2051, 0x205C, 0x2061, 0x209E};
constexpr std::array<quint16, 15> kNonUhf = {0x2026, 0x2029, 0x202C, 0x202D, 0x202F,
                                             0x2036, 0x2051, 0x205C, 0x2061, 0x209E,
                                             0x203C, 0x2016, 0x2020, 0x2025, 0x20A6};
constexpr std::array<quint16, 3> kDesktop = {0x2020, 0x2025, 0x20A6};
constexpr std::array<quint16, 23> kGen2 = {
    0x208B, 0x209A, 0x20AC, 0x20B3, 0x20BC, 0x20BF, 0x20D2, 0x20D5, 0x20E8, 0x20E9, 0x2101, 0x2102,
    0x2103, 0x210A, 0x211A, 0x216F, 0x2170, 0x2185, 0x218F, 0x2190, 0x21C0, 0x21DD, 0x21F3};
// Each code here is also in kGen2 and none is in kScaledRssi. The Gen2 codes 0x2101, 0x2102,
// 0x2103 and 0x211A are in neither RSSI table.
constexpr std::array<quint16, 6> kSignedRssi = {0x2185, 0x218F, 0x2190, 0x21C0, 0x21DD, 0x21F3};
constexpr std::array<quint16, 13> kScaledRssi = {0x208B, 0x209A, 0x20AC, 0x20B3, 0x20BC,
                                                 0x20BF, 0x20D2, 0x20D5, 0x20E8, 0x20E9,
                                                 0x210A, 0x216F, 0x2170};
constexpr std::array<quint16, 21> kOlderUhf = {
    0x203F, 0x2063, 0x2066, 0x2072, 0x2073, 0x2086, 0x2087, 0x2089, 0x2093, 0x2099, 0x20AA,
    0x20B0, 0x20B1, 0x20B2, 0x20B3, 0x20B5, 0x20C5, 0x2120, 0x215F, 0x2160, 0x2163};

// The older UHF set and the Gen2 set merged; 0x20B3 is in both.
constexpr std::array<quint16, 43> makeUhfFamily()
{
    // The size must equal the number of distinct codes: 21 older plus 23 Gen2 minus the shared
    // 0x20B3 gives 43. One more distinct code would write past the end and stop compilation; one
    // fewer would leave a zero at the end and make device type 0 a member.
    std::array<quint16, 43> out{};
    std::size_t n = 0;
    for (quint16 t : kOlderUhf)
        out[n++] = t;
    for (quint16 t : kGen2) {
        bool seen = false;
        for (quint16 u : kOlderUhf)
            seen = seen || u == t;
        if (!seen)
            out[n++] = t;
    }
    return out;
}
constexpr std::array<quint16, 43> kUhfFamily = makeUhfFamily();

} // namespace

std::span<const quint16> hfCommandSet()
{
    return kHfCommand;
}
std::span<const quint16> nonUhfSet()
{
    return kNonUhf;
}
std::span<const quint16> desktopSet()
{
    return kDesktop;
}
std::span<const quint16> gen2Set()
{
    return kGen2;
}
std::span<const quint16> signedRssiSet()
{
    return kSignedRssi;
}
std::span<const quint16> scaledRssiSet()
{
    return kScaledRssi;
}
std::span<const quint16> olderUhfSet()
{
    return kOlderUhf;
}
std::span<const quint16> uhfFamilySet()
{
    return kUhfFamily;
}

bool inSet(std::span<const quint16> set, qint32 deviceType)
{
    // The 16-bit entries are widened to int for the comparison, so a negative code or one above
    // 0xFFFF matches nothing. The search is linear, so tables need no sorting.
    return std::find(set.begin(), set.end(), deviceType) != set.end();
}

bool isAsciiCommandReader(qint32 deviceType)
{
    return inSet(kHfCommand, deviceType) || deviceType == TypeBoj90;
}
bool isAsciiHfReader(qint32 deviceType)
{
    return inSet(kHfCommand, deviceType);
}
bool isUhfReader(qint32 deviceType)
{
    // Decided by exclusion, so an unlisted code, even 0, counts as UHF. isUhfFamily needs a listed
    // code instead: 0x2046 is true here and false there.
    return !inSet(kNonUhf, deviceType);
}
bool isUhfDevice(qint32 deviceType)
{
    return isUhfReader(deviceType);
}
bool isUhfDeviceForMenu(qint32 deviceType)
{
    return isUhfDevice(deviceType);
}
bool isUhfOrTypeA6(qint32 deviceType)
{
    // 0x20A6 is in kNonUhf, so it needs its own test.
    return isUhfReader(deviceType) || deviceType == TypeHfPuck;
}
bool isDesktopProgrammer(qint32 deviceType)
{
    return inSet(kDesktop, deviceType);
}
bool isGen2Reader(qint32 deviceType)
{
    return inSet(kGen2, deviceType);
}
bool isGen2Device(qint32 deviceType)
{
    return inSet(kGen2, deviceType);
}
bool hasSignedRssi(qint32 deviceType)
{
    return inSet(kSignedRssi, deviceType);
}
bool hasScaledRssi(qint32 deviceType)
{
    return inSet(kScaledRssi, deviceType);
}
bool isUhfFamily(qint32 deviceType)
{
    return inSet(kUhfFamily, deviceType);
}

} // namespace modDevProps
