/*
 * Turns a device-type code, and for some models a region code, into a display name.
 * readerModelName searches two tables: one holds complete names, the other holds base names to
 * which regionSuffix adds the region. The tables are built on the first lookup and only read
 * afterwards.
 */
#include "modReaderName.h"

#include <QHash>

namespace modReaderName {

namespace {

// A code belongs in one table only. readerModelName tries plain first, so an entry in both would
// never get its region suffix.
struct Names
{
    QHash<qint32, QString> plain;
    QHash<qint32, QString> withRegion;
};

const Names &names()
{
    // A function-local static is initialised once, even when several threads make the first call
    // together, and later calls return the same object.
    static const Names n = [] {
        Names t;
        // Where a region matters, it is part of the text here, because the region code is ignored
        // for these types. Several codes may share a name, as 0x202C and 0x2051 do, so a name
        // cannot be turned back into a code.
        t.plain = {
            {0x2020, QStringLiteral("ZUQ5cvp")},
            {0x2025, QStringLiteral("ZUQ5db")},
            {0x2026, QStringLiteral("MOX210")},
            {0x2029, QStringLiteral("MOX90")},
            {0x202C, QStringLiteral("MOX150")},
            {0x2051, QStringLiteral("MOX150")},
            {0x202D, QStringLiteral("MOX30")},
            {0x202F, QStringLiteral("MOQ1")},
            {0x203C, QStringLiteral("BOJ90")},
            {0x203F, QStringLiteral("JOM500 (868MHz)")},
            {0x2046, QStringLiteral("HOB1")},
            {0x205C, QStringLiteral("MOX160")},
            {0x2061, QStringLiteral("MOX160")},
            {0x2063, QStringLiteral("KIV1 (Europe)")},
            {0x2066, QStringLiteral("JOM500 (USA)")},
            {0x2073, QStringLiteral("JOM500 (USA)")},
            {0x2072, QStringLiteral("JOM500 (Europe)")},
            {0x2086, QStringLiteral("KIV1 (Japan)")},
            {0x2087, QStringLiteral("KIV1 (USA)")},
            {0x2089, QStringLiteral("JOM50 (Europe)")},
            {0x2093, QStringLiteral("JOM50 (USA)")},
            {0x2099, QStringLiteral("JOM150 Quelb (Europe)")},
            {0x209E, QStringLiteral("MOX60")},
            {0x20A6, QStringLiteral("HF puck")},
            {0x20AA, QStringLiteral("JOM160 (Europe)")},
            {0x20B0, QStringLiteral("JOM150 (Europe)")},
            {0x20B1, QStringLiteral("JOM150 automotive (Europe)")},
            {0x20B2, QStringLiteral("JOM160 automotive (Europe)")},
            {0x20B5, QStringLiteral("JOM120 (Europe)")},
            {0x20BB, QStringLiteral("QN2")},
            {0x20C5, QStringLiteral("JOM100 (Europe)")},
            {0x2120, QStringLiteral("KIV500 M (Europe)")},
            {0x215F, QStringLiteral("JOM500 (Brazil)")},
            {0x2160, QStringLiteral("JOM500 (Korea)")},
            {0x2163, QStringLiteral("JOM110 (Europe)")},
        };
        // The keys are the same 23 codes as kGen2 in modDevProps. A Gen2 type added there has no
        // name until it is added here too.
        t.withRegion = {
            {0x208B, QStringLiteral("KIV2")},
            {0x2102, QStringLiteral("KIV2")},
            {0x209A, QStringLiteral("KIV20")},
            {0x2101, QStringLiteral("KIV20")},
            {0x20AC, QStringLiteral("UHF puck")},
            {0x2103, QStringLiteral("UHF puck")},
            {0x20B3, QStringLiteral("JOM120")},
            {0x20BC, QStringLiteral("KIV800")},
            {0x20BF, QStringLiteral("KIV20 M")},
            {0x20D2, QStringLiteral("JOM100")},
            {0x20D5, QStringLiteral("JOM250  /  YEQ25")},
            {0x20E8, QStringLiteral("JOM150 taVOK")},
            {0x20E9, QStringLiteral("JOM150 double antenna")},
            {0x210A, QStringLiteral("JOM800")},
            {0x211A, QStringLiteral("drape antenna")},
            {0x216F, QStringLiteral("KIV20 Asia")},
            {0x2170, QStringLiteral("JOM250/YEQ25 Asia")},
            {0x2185, QStringLiteral("YEQ200")},
            {0x218F, QStringLiteral("YEQ100")},
            {0x2190, QStringLiteral("YEQ400")},
            {0x21C0, QStringLiteral("Multiwriter")},
            {0x21DD, QStringLiteral("YEQ200M")},
            {0x21F3, QStringLiteral("ZUB100")},
        };
        return t;
    }();
    return n;
}

} // namespace

QString regionSuffix(qint32 regionCode)
{
    static const char *const regions[] = {"Europe", "USA",   "Japan", "Singapore",
                                          "Brazil", "China", "Korea"};
    // The upper bound is the last index of regions, so the two must change together. Code 3 gives
    // " (Singapore)"; -1 and 7 give an empty string.
    if (regionCode < 0 || regionCode > 6)
        return QString();
    return QStringLiteral(" (%1)").arg(QLatin1String(regions[regionCode]));
}

QString readerModelName(qint32 deviceType, qint32 regionCode)
{
    const Names &n = names();
    if (const auto it = n.plain.constFind(deviceType); it != n.plain.cend())
        return *it;
    // Type 0x20AC with region 1 gives "UHF puck (USA)". With region 9 the suffix is empty and the
    // name is plain "UHF puck".
    if (const auto it = n.withRegion.constFind(deviceType); it != n.withRegion.cend())
        return *it + regionSuffix(regionCode);
    // Some types known to modDevProps, such as 0x2016 and 0x204C, end here, so callers must expect
    // an empty name.
    return QString();
}

} // namespace modReaderName
