/*
 * Builds the choices of the transponder dialogs as pairs of text and 16-bit code. tagTypeList
 * picks one builder by device type: the two LF types are tested by equality first, then the UHF
 * family, and whatever is left counts as HF. The block lists carry 0 as item data in each entry,
 * so a choice there is told by its text or position. No state is kept; each call builds a fresh
 * list.
 */
#include "TagTypeLists.h"

#include "ReaderTexts.h"
#include "modDevProps.h"

namespace mox {
namespace {

constexpr int BlockNumberCount = 256;
constexpr int MaxBlockCount = 255;
constexpr int DefaultBlockCount = 9;

// Both types address a single block, so blockNumberList and blockCountList share this test and
// must agree.
bool isLfFamily(qint32 deviceType)
{
    return deviceType == modDevProps::TypeLf10ByteBlocks || deviceType == modDevProps::TypeBoj90;
}

ListEntry named(qint16 code, qint32 deviceType)
{
    return {tagTypeName(code, deviceType), code};
}

} // namespace

int chooseIndex(int count, int index)
{
    // The count is tested first, since index 0 of an empty list would otherwise give 0, a position
    // that does not exist. With 5 entries, 4 stays 4 and 7 gives 0.
    if (count <= 0 || index < 0)
        return -1;
    return index < count ? index : 0;
}

QList<ListEntry> hfTagTypes(qint32 deviceType)
{
    QList<ListEntry> list{{QStringLiteral("all"), 0}, {QStringLiteral("ICODE"), 1},
                          {QStringLiteral("LRI"), 2}, {QStringLiteral("TAGIT"), 3},
                          {QStringLiteral("SLI"), 4}, {QStringLiteral("INFINEON"), 5},
                          {QStringLiteral("EM"), 6},  {QStringLiteral("HFI"), 7}};
    if (modDevProps::isDesktopProgrammer(deviceType))
        list.append({QStringLiteral("MIFARE"), TagTypeMifare});
    return list;
}

QList<ListEntry> uhfTagTypes()
{
    return {{QStringLiteral("all"), 0},
            {QStringLiteral("ISO 18000-6 B"), 10},
            {QStringLiteral("EPC class 1 GEN 2"), 16},
            {QStringLiteral("EPC class 1 GEN 1"), 11},
            {QStringLiteral("EM4x22"), 9},
            {QStringLiteral("UCODE EPC 1.19"), 14},
            {QStringLiteral("TAGIDU/ATA5590"), 13},
            {QStringLiteral("TAGIDU/ATA5590 with UID"), 18}};
}

QList<ListEntry> lfTagTypes(bool restricted)
{
    const qint32 type = modDevProps::TypeLf10ByteBlocks;
    QList<ListEntry> list{{QStringLiteral("all"), 0}, named(1, type)};
    if (!restricted) {
        list.append(named(2, type));
        list.append(named(3, type));
    }
    return list;
}

QList<ListEntry> variantTagTypes(const ReaderFamily &family, bool restricted)
{
    const qint32 type = modDevProps::TypeBoj90;
    const bool emOnly = family.readerModelVariant == VariantEm4002Only;
    QList<ListEntry> list;
    // The setting swaps the codes, not the order: 2, 1 and 3 stand where 'M', 'H' and 'F' stand
    // otherwise. Unlike the other lists, none of these begins with "all". For the EM4002-only
    // variant a restricted list is empty, and chooseIndex answers -1 for it.
    if (family.oldTagTypes) {
        if (emOnly) {
            if (!restricted)
                list.append(named(2, type));
        } else {
            list.append(named(1, type));
            if (!restricted)
                list.append(named(3, type));
        }
    } else if (emOnly) {
        if (!restricted)
            list.append(named('M', type));
    } else {
        list.append(named('H', type));
        if (!restricted)
            list.append(named('F', type));
    }
    return list;
}

QList<ListEntry> tagTypeList(const ReaderFamily &family, bool restricted)
{
    if (family.deviceType == modDevProps::TypeLf10ByteBlocks)
        return lfTagTypes(restricted);
    if (family.deviceType == modDevProps::TypeBoj90)
        return variantTagTypes(family, restricted);
    if (modDevProps::isUhfFamily(family.deviceType))
        return uhfTagTypes();
    return hfTagTypes(family.deviceType);
}

QList<ListEntry> blockNumberList(qint32 deviceType)
{
    // The text is "1" but its position is 0, so position and block number differ here.
    if (isLfFamily(deviceType))
        return {{QStringLiteral("1"), 0}};
    QList<ListEntry> list;
    list.reserve(BlockNumberCount);
    for (int i = 0; i < BlockNumberCount; ++i)
        list.append({QString::number(i), 0});
    return list;
}

QList<ListEntry> blockCountList(qint32 deviceType, qint32 maxNumBlocksSetting)
{
    // The cast wraps before the limits apply: 65537 becomes 1, and 40000 becomes -25536, which
    // leaves the loop without a pass.
    int n = static_cast<qint16>(maxNumBlocksSetting);
    if (n > MaxBlockCount)
        n = MaxBlockCount;
    // Tested after the cap and before the zero case, so an LF reader gets "1" even for a zero or
    // negative setting.
    if (isLfFamily(deviceType))
        n = 1;
    else if (n == 0)
        n = DefaultBlockCount;
    QList<ListEntry> list;
    for (int i = 1; i <= n; ++i)
        list.append({QString::number(i), 0});
    return list;
}

} // namespace mox
