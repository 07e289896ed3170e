/*
 * Supplies the tag-type and chip lists of the UHF dialogs and turns a stored code back into a list
 * position. The builders put the code into the item data, which indexOfCode searches. A position
 * holds only for the list it was looked up in, because uhfTagTypes changes with the device type.
 */
#include "UhfLists.h"

#include "CTransponder.h"
#include "modDevProps.h"

namespace modUHF {

QList<mox::ListEntry> gen2ChipTypes()
{
    return {{QStringLiteral("---"), 0},
            {QStringLiteral("Impinj Monza"), 64},
            {QStringLiteral("Impinj Monza/ID"), 97},
            {QStringLiteral("Impinj Monza 3"), 147},
            {QStringLiteral("Impinj Monza 4QT"), 261},
            {QStringLiteral("Impinj Monza 4U"), 260},
            {QStringLiteral("Impinj Monza 4E"), 268},
            {QStringLiteral("Impinj Monza 4D"), 256},
            {QStringLiteral("Impinj Monza 5"), 304},
            {QStringLiteral("Philips UCode EPC G2"), 1},
            {QStringLiteral("NXP UCODE G2XM"), 3},
            {QStringLiteral("NXP UCODE G2XL"), 4},
            {QStringLiteral("NXP UCODE G2iL"), 2054},
            {QStringLiteral("NXP UCODE G2iL+"), 2055},
            {QStringLiteral("NXP UCODE G2iM"), 2058},
            {QStringLiteral("NXP UCODE G2iM+"), 2059}};
}

QList<mox::ListEntry> uhfTagTypes(qint32 deviceType)
{
    // Shared by both results: the entry stands at position 0 for a Gen2 device and at position 1
    // in the full list.
    const mox::ListEntry gen2{QStringLiteral("EPC class 1 GEN 2"), uhftag::Gen2};
    if (modDevProps::isGen2Device(deviceType))
        return {gen2};
    return {{QStringLiteral("ISO 18000-6 B"), uhftag::IsoB},
            gen2,
            {QStringLiteral("UCODE EPC 1.19"), uhftag::UcodeEpc119},
            {QStringLiteral("TAGIDU/ATA5590"), uhftag::Ata5590},
            {QStringLiteral("TAGIDU/ATA5590 with UID"), uhftag::Ata5590Uid}};
}

QList<mox::ListEntry> uhfLockTagTypes()
{
    return {{QStringLiteral("ISO 18000-6 B"), uhftag::IsoB},
            {QStringLiteral("UCODE EPC 1.19"), uhftag::UcodeEpc119},
            {QStringLiteral("TAGIDU/ATA5590"), uhftag::Ata5590}};
}

// The 16-bit item data is widened for the comparison and the code is not cut down, so 65537 does
// not match an entry with code 1.
int indexOfCode(const QList<mox::ListEntry> &list, qint32 code)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].itemData == code)
            return int(i);
    return -1;
}

int tagTypeSelection(const QList<mox::ListEntry> &list, qint32 tagType)
{
    const int index = indexOfCode(list, tagType);
    // A stored ISO 18000-6 B code looked up in the Gen2-only list gives 0, so the dialog opens on
    // Gen2. Only an empty list leaves -1.
    if (index < 0 && !list.isEmpty())
        return 0;
    return index;
}

} // namespace modUHF
