#pragma once

#include <QtGlobal>

#include <array>
#include <span>

// Reader models by device type: the named sets of device-type codes and the
// predicates that everything deciding by the connected reader asks. Callers
// pass the identity's deviceType (after the [Mimicry] substitution, so a
// borrowed type answers as the type it borrows).
namespace modDevProps {

// Device types with behaviour of their own.
constexpr qint32 TypeLongRangeHf = 0x2026;
constexpr qint32 TypeLf10ByteBlocks = 0x2036;
constexpr qint32 TypeBoj90 = 0x203C;
constexpr qint32 TypeConcentrator = 0x2046;
constexpr qint32 TypeSpectrum = 0x204C;
constexpr qint32 TypeHfPuck = 0x20A6;
constexpr qint32 TypeClosesUhfWindows = 0x20BB;

std::span<const quint16> hfCommandSet();
std::span<const quint16> nonUhfSet();
std::span<const quint16> desktopSet();
std::span<const quint16> gen2Set();
std::span<const quint16> signedRssiSet();
std::span<const quint16> scaledRssiSet();
std::span<const quint16> olderUhfSet();
// The older UHF set and the Gen2 set together, each type once.
std::span<const quint16> uhfFamilySet();

bool inSet(std::span<const quint16> set, qint32 deviceType);

bool isAsciiCommandReader(qint32 deviceType);
bool isAsciiHfReader(qint32 deviceType);
// Not in the non-UHF set: the concentrator and the spectrum device count.
bool isUhfReader(qint32 deviceType);
bool isUhfDevice(qint32 deviceType);
bool isUhfDeviceForMenu(qint32 deviceType);
bool isUhfOrTypeA6(qint32 deviceType);
bool isDesktopProgrammer(qint32 deviceType);
bool isGen2Reader(qint32 deviceType);
bool isGen2Device(qint32 deviceType);
// Callers test signed before scaled, so a type answers to one RSSI form.
bool hasSignedRssi(qint32 deviceType);
bool hasScaledRssi(qint32 deviceType);
bool isUhfFamily(qint32 deviceType);

// The second data byte of the set-outputs command.
constexpr int outputsArgument()
{
    return 16;
}

} // namespace modDevProps
