/*
 * Works out which blocks of a UHF tag form which named area and how many blocks one command may
 * cover. Each type setter stores its code and calls buildAreas(), which starts a fresh list and
 * lets the builder of one tag family fill it; the lookups and the list output then read that list.
 * Quick select takes its ranges from constants or the chip code, and from the list only for Gen2
 * user memory. A rebuild replaces both the areas and the limits, so values set by hand last only
 * until the next type change.
 */
#include "CTransponder.h"

#include "modDevProps.h"

namespace {

// Gen2 chip codes whose memory differs from the plain Gen2 layout.
namespace chip {
constexpr qint32 UcodeEpcG2 = 1;
constexpr qint32 UcodeG2xm = 3;
constexpr qint32 UcodeG2xl = 4;
constexpr qint32 Monza = 64;
constexpr qint32 Monza80 = 80;
constexpr qint32 MonzaId = 97;
constexpr qint32 Monza3 = 147;
constexpr qint32 Monza4d = 256;
constexpr qint32 Monza4u = 260;
constexpr qint32 Monza4qt = 261;
constexpr qint32 Monza4e = 268;
constexpr qint32 Monza5 = 304;
constexpr qint32 UcodeG2il = 2054;
constexpr qint32 UcodeG2ilPlus = 2055;
constexpr qint32 UcodeG2im = 2058;
constexpr qint32 UcodeG2imPlus = 2059;
} // namespace chip

// Limits of the tag types with 8-byte blocks and of Gen2 tags.
constexpr qint16 EightByteBlocks = 8;
// Counted in blocks, so one command covers at most 4 x 8 = 32 bytes.
constexpr qint16 EightByteLimit = 4;
constexpr qint16 Gen2MaxRead = 8;
constexpr qint16 Gen2MaxWrite = 16;
// Used for reading and writing alike on readers that isGen2Device() accepts, in place of the two
// limits above, unless the chip brings its own.
constexpr qint16 Gen2GenerationLimit = 32;

// Area ids.
namespace area {
// Ids must be unique, because areaById() returns the first match, and must fit a qint16, because
// speicherToListbox() narrows them to one.
constexpr qint32 IsoBWhole = 100, IsoBSerial = 101, IsoBUser = 102;
constexpr qint32 Gen2Whole = 200, KillPassword = 201, AccessPassword = 202, Epc = 203, Pc = 204,
                 Tid = 205, Gen2User = 206;
constexpr qint32 UcodeWhole = 300, UcodeSerial = 301, UcodeUser = 302;
constexpr qint32 AtaWhole = 400, AtaTagId = 401, AtaSystemInfo = 402, AtaUser = 403;
constexpr qint32 AtaUidWhole = 500, AtaUidTagId = 501, AtaUidSystemInfo = 502, AtaUidUser = 503,
                 AtaUidManufacture = 504;
} // namespace area

// The ISO 18000-6 B quick select offers start blocks up to 27 only.
constexpr qint16 IsoBQuickSelectEnd = 27;

const QString WholeTagEntry = QStringLiteral("---");

} // namespace

CTransponder::CTransponder()
{
    // The accessors use last() or element 0 without a check, so the list must have an element
    // before the first of them is called.
    buildAreas();
}

void CTransponder::setLeserKennung(qint32 deviceType)
{
    m_leserKennung = deviceType;
    buildAreas();
}

void CTransponder::setTransponderKennung(qint32 tagType)
{
    m_transponderKennung = tagType;
    buildAreas();
}

void CTransponder::setChipKennung(qint32 chipCode)
{
    m_chipKennung = chipCode;
    buildAreas();
}

qint16 CTransponder::currentStartBlock() const
{
    // Which area is last depends on the types set. For Gen2 it is the user memory, or the TID when
    // the chip has no user memory; for the ATA5590 with UID it is the manufacturer block.
    return m_areas.last().firstBlock;
}

void CTransponder::setCurrentStartBlock(qint16 block)
{
    // Changes the list entry itself, so memoryStart() and, for Gen2 user memory, quick select see
    // the new value too.
    m_areas.last().firstBlock = block;
}

qint16 CTransponder::currentEndBlock() const
{
    return m_areas.last().lastBlock;
}

void CTransponder::setCurrentEndBlock(qint16 block)
{
    m_areas.last().lastBlock = block;
}

MemoryArea CTransponder::areaById(qint32 id) const
{
    // An id that is not found gives a default area of blocks 0 to 0, so the caller cannot tell it
    // from a one-block area at block 0 by the blocks alone.
    for (const MemoryArea &a : m_areas)
        if (a.id == id)
            return a;
    return MemoryArea{};
}

qint16 CTransponder::memoryStart(qint32 areaId) const
{
    return areaById(areaId).firstBlock;
}

qint16 CTransponder::memoryEnd(qint32 areaId) const
{
    return areaById(areaId).lastBlock;
}

qint16 CTransponder::memorySize(qint32 areaId) const
{
    const MemoryArea a = areaById(areaId);
    if (a.firstBlock == 0 && a.lastBlock == 0)
        return 0;
    return qint16(a.lastBlock - a.firstBlock + 1);
}

qint16 CTransponder::epcEnd(qint32 chipCode)
{
    // The ends are block numbers counted over the whole tag, not within the EPC. A chip without a
    // case of its own gets 71, as does code 0, the value before a chip is set.
    switch (chipCode) {
    case chip::UcodeG2xm:
    case chip::UcodeG2xl:
        return 80;
    case chip::Monza4d:
    case chip::Monza4u:
    case chip::Monza4qt:
    case chip::Monza5:
    case chip::UcodeG2il:
    case chip::UcodeG2ilPlus:
        return 73;
    case chip::Monza4e:
        return 97;
    case chip::UcodeG2im:
        return 81;
    case chip::UcodeG2imPlus:
        return 93;
    default:
        return 71;
    }
}

// The area list uses this end and quick select the one below. They differ for the Monza 5 only,
// which falls to the default 129 here and gets 133 there.
qint16 CTransponder::tidEndOfList(qint32 chipCode)
{
    switch (chipCode) {
    case chip::Monza4d:
    case chip::Monza4u:
    case chip::Monza4qt:
    case chip::Monza4e:
        return 133;
    case chip::UcodeEpcG2:
    case chip::UcodeG2xm:
    case chip::UcodeG2xl:
    case chip::UcodeG2il:
    case chip::UcodeG2ilPlus:
    case chip::UcodeG2im:
    case chip::UcodeG2imPlus:
        return 131;
    default:
        return 129;
    }
}

qint16 CTransponder::tidEndOfQuickSelect(qint32 chipCode)
{
    // The Monza 5's TID reaches further than its list entry says.
    if (chipCode == chip::Monza5)
        return 133;
    return tidEndOfList(chipCode);
}

void CTransponder::setLimits(qint16 size, qint16 maxRead, qint16 maxWrite)
{
    m_blockSize = size;
    m_maxBlocksLesen = maxRead;
    m_maxBlocksSchreiben = maxWrite;
}

// Writes into the last element. As a builder's first call it fills element 0, the whole tag; from
// addArea() it fills the blank just appended. A builder must therefore call it before its first
// addArea().
void CTransponder::setAreaRecord(qint32 id, const QString &name, qint16 first, qint16 last,
                                 bool readable, bool writable)
{
    m_areas.last() = MemoryArea{name, id, first, last, readable, writable};
}

void CTransponder::addArea(qint32 id, const QString &name, qint16 first, qint16 last, bool readable,
                           bool writable)
{
    m_areas.append(MemoryArea{});
    setAreaRecord(id, name, first, last, readable, writable);
}

void CTransponder::buildAreas()
{
    // One blank element for the builder's setAreaRecord() to fill. Starting afresh also keeps the
    // former type's areas from piling up in the list.
    m_areas = {MemoryArea{}};
    switch (m_transponderKennung) {
    case uhftag::IsoB:
        buildIsoBAreas();
        break;
    case uhftag::UcodeEpc119:
        buildUcodeAreas();
        break;
    case uhftag::Ata5590:
        buildAta5590Areas();
        break;
    case uhftag::Ata5590Uid:
        buildAta5590UidAreas();
        break;
    // The only builder that reads the reader and chip types. For the other families a change of
    // these rebuilds the same areas.
    case uhftag::Gen2:
        buildGen2Areas();
        break;
    default:
        clearAreas();
        break;
    }
}

void CTransponder::buildIsoBAreas()
{
    setLimits(EightByteBlocks, EightByteLimit, EightByteLimit);
    setAreaRecord(area::IsoBWhole, QStringLiteral("ISO 18000-6 B"), 0, 32, true, true);
    addArea(area::IsoBSerial, QStringLiteral("Serial Number"), 0, 0, true, false);
    // clampBlockRange() holds the same range of 1 to 32 for this tag type, so the two must change
    // together.
    addArea(area::IsoBUser, QStringLiteral("User Memory"), 1, 32, true, true);
}

void CTransponder::buildUcodeAreas()
{
    setLimits(EightByteBlocks, EightByteLimit, EightByteLimit);
    setAreaRecord(area::UcodeWhole, QStringLiteral("UCODE EPC 1.19"), 0, 6, true, true);
    addArea(area::UcodeSerial, QStringLiteral("Serial Number"), 0, 0, true, false);
    addArea(area::UcodeUser, QStringLiteral("User Memory"), 1, 6, true, true);
}

void CTransponder::buildAta5590Areas()
{
    setLimits(EightByteBlocks, EightByteLimit, EightByteLimit);
    setAreaRecord(area::AtaWhole, QStringLiteral("TAGIDU/ATA5590"), 0, 19, true, true);
    addArea(area::AtaTagId, QStringLiteral("Tag ID"), 16, 17, true, true);
    addArea(area::AtaSystemInfo, QStringLiteral("System Info"), 18, 19, true, true);
    // User memory begins at block 0 here, as this family has no serial number block in front. It
    // is added last although it lies first, and the lists show the areas in the order they are
    // added.
    addArea(area::AtaUser, QStringLiteral("User Memory"), 0, 15, true, true);
}

void CTransponder::buildAta5590UidAreas()
{
    setLimits(EightByteBlocks, EightByteLimit, EightByteLimit);
    setAreaRecord(area::AtaUidWhole, QStringLiteral("TAGIDU/ATA5590 with UID"), 0, 20, true, true);
    addArea(area::AtaUidTagId, QStringLiteral("Tag ID"), 16, 17, true, true);
    addArea(area::AtaUidSystemInfo, QStringLiteral("System Info"), 18, 19, true, true);
    addArea(area::AtaUidUser, QStringLiteral("User Memory"), 0, 15, true, true);
    // Block 20 is what this variant has beyond the plain ATA5590, whose blocks end at 19. It is
    // read-only, so lists of writable areas leave it out.
    addArea(area::AtaUidManufacture, QStringLiteral("ID Manufacture"), 20, 20, true, false);
}

void CTransponder::buildGen2Areas()
{
    // These limits follow the reader. They must be set before the chip switch below, where some
    // chips replace them.
    if (modDevProps::isGen2Device(m_leserKennung))
        setLimits(gen2::BytesPerWord, Gen2GenerationLimit, Gen2GenerationLimit);
    else
        setLimits(gen2::BytesPerWord, Gen2MaxRead, Gen2MaxWrite);
    setAreaRecord(area::Gen2Whole, QStringLiteral("EPC class 1 GEN 2"), 0, gen2::LastBlock, true,
                  true);
    addArea(area::KillPassword, QStringLiteral("Kill Password"), gen2::KillPasswordBlock,
            gen2::KillPasswordBlock + 1, true, true);
    addArea(area::AccessPassword, QStringLiteral("Access Password"), gen2::AccessPasswordBlock,
            gen2::AccessPasswordBlock + 1, true, true);
    addArea(area::Epc, QStringLiteral("EPC Electronic Product Code"), gen2::EpcBlock,
            epcEnd(m_chipKennung), true, true);
    addArea(area::Pc, QStringLiteral("PC Protocol Control"), gen2::PcBlock, gen2::PcBlock, true,
            true);
    addArea(area::Tid, QStringLiteral("TID Transponder Identification"), gen2::TidBlock,
            tidEndOfList(m_chipKennung), true, false);

    const QString user = QStringLiteral("User Memory");
    // Chips without user memory need their empty case: in the default they would be given the
    // whole user bank, as a code not named here is.
    switch (m_chipKennung) {
    case chip::UcodeEpcG2:
        addArea(area::Gen2User, user, gen2::UserBlock, 205, true, true);
        // The limit equals the size of this user memory: blocks 192 to 205 are 14. It replaces the
        // reader's limits in either direction, so 8 blocks for reading rise to 14 and 16 for
        // writing fall to 14.
        m_maxBlocksLesen = m_maxBlocksSchreiben = 14;
        break;
    case chip::UcodeG2xm:
    case chip::Monza4u:
    case chip::Monza4qt:
        addArea(area::Gen2User, user, gen2::UserBlock, 223, true, true);
        break;
    case chip::UcodeG2xl:
    case chip::Monza:
    case chip::Monza80:
    case chip::Monza3:
    case chip::Monza5:
    case chip::UcodeG2il:
    case chip::UcodeG2ilPlus:
        break;
    case chip::MonzaId:
        addArea(area::Gen2User, user, gen2::UserBlock, 195, true, false);
        break;
    case chip::Monza4d:
        addArea(area::Gen2User, user, gen2::UserBlock, 193, true, true);
        break;
    case chip::Monza4e:
        addArea(area::Gen2User, user, gen2::UserBlock, 199, true, true);
        break;
    case chip::UcodeG2im:
        addArea(area::Gen2User, user, gen2::UserBlock, 223, true, true);
        // Blocks 192 to 223 are 32. The chips above with the same user range keep the reader's
        // limits instead.
        m_maxBlocksLesen = m_maxBlocksSchreiben = 32;
        break;
    case chip::UcodeG2imPlus:
        addArea(area::Gen2User, user, gen2::UserBlock, 231, true, true);
        // Blocks 192 to 231 are 40, more than the 32 that the reader type alone would allow.
        m_maxBlocksLesen = m_maxBlocksSchreiben = 40;
        break;
    default:
        addArea(area::Gen2User, user, gen2::UserBlock, gen2::LastBlock, true, true);
        break;
    }
}

void CTransponder::clearAreas()
{
    addArea(0, QString(), 0, 0, true, true);
    // Without this the limits of the former tag type would stay in force.
    setLimits(0, 0, 0);
}

void CTransponder::setMemoryParameters(qint32 areaId, qint16 &startBlock, qint16 &endBlock,
                                       qint16 &numberOfBlocks) const
{
    // For areas with a fixed selection: the caller's count is overwritten.
    const auto set = [&](qint16 start, qint16 end, qint16 count) {
        startBlock = start;
        endBlock = end;
        numberOfBlocks = count;
    };
    // Keeps the caller's count as far as it fits. The start is set first because the clamp cuts
    // the count against it: UCODE user memory starts at 1 and has 6 blocks, so a count of 10
    // becomes 6 and a count of 3 stays.
    const auto keepClamped = [&](qint16 start, qint16 end, qint32 tagType) {
        startBlock = start;
        endBlock = end;
        modUHF::clampBlockRange(tagType, startBlock, numberOfBlocks);
    };
    switch (areaId) {
    // The whole tag is preset as a single block at 0, not as a selection of all its blocks.
    case area::IsoBWhole:
    case area::Gen2Whole:
    case area::UcodeWhole:
    case area::AtaWhole:
    case area::AtaUidWhole:
        set(0, gen2::LastBlock, 1);
        break;
    case area::IsoBSerial:
    case area::UcodeSerial:
        set(0, 0, 1);
        break;
    case area::IsoBUser:
        keepClamped(1, IsoBQuickSelectEnd, uhftag::IsoB);
        break;
    case area::KillPassword:
        set(gen2::KillPasswordBlock, gen2::KillPasswordBlock + 1, 2);
        break;
    case area::AccessPassword:
        set(gen2::AccessPasswordBlock, gen2::AccessPasswordBlock + 1, 2);
        break;
    case area::Epc: {
        // Both end blocks belong to the area, so the count is end - start + 1, written here as end
        // - (start - 1).
        const qint16 end = epcEnd(m_chipKennung);
        set(gen2::EpcBlock, end, qint16(end - (gen2::EpcBlock - 1)));
        break;
    }
    case area::Pc:
        set(gen2::PcBlock, gen2::PcBlock, 1);
        break;
    case area::Tid: {
        // For the Monza 5 this gives four blocks more than the area list shows, 133 against 129.
        const qint16 end = tidEndOfQuickSelect(m_chipKennung);
        set(gen2::TidBlock, end, qint16(end - (gen2::TidBlock - 1)));
        break;
    }
    case area::Gen2User: {
        // The end depends on the chip, so it comes from the list. If the list has no such area,
        // start, end and size are all 0 and a positive count is cut to 0, which tells the callers
        // to apply nothing.
        startBlock = memoryStart(area::Gen2User);
        endBlock = memoryEnd(area::Gen2User);
        const qint16 size = memorySize(area::Gen2User);
        if (numberOfBlocks > size)
            numberOfBlocks = size;
        break;
    }
    case area::UcodeUser:
        keepClamped(1, 6, uhftag::UcodeEpc119);
        break;
    case area::AtaTagId:
    case area::AtaUidTagId:
        set(16, 17, 2);
        break;
    case area::AtaSystemInfo:
    case area::AtaUidSystemInfo:
        set(18, 19, 2);
        break;
    case area::AtaUser:
        keepClamped(0, 15, uhftag::Ata5590);
        break;
    case area::AtaUidUser:
        keepClamped(0, 15, uhftag::Ata5590Uid);
        break;
    case area::AtaUidManufacture:
        set(20, 20, 1);
        break;
    default:
        set(0, 0, 0);
        break;
    }
}

QList<mox::ListEntry> CTransponder::speicherToListbox(bool onlyWritable) const
{
    QList<mox::ListEntry> list;
    // Element 0 is left out here and added at the end under its "---" label, whatever onlyWritable
    // says.
    for (qsizetype i = 1; i < m_areas.size(); ++i) {
        const MemoryArea &a = m_areas[i];
        if (onlyWritable && !a.writable)
            continue;
        list.append({a.name, qint16(a.id)});
    }
    list.append({WholeTagEntry, qint16(m_areas[0].id)});
    return list;
}

QList<MemoryAreaRow> CTransponder::speicherToListView(bool onlyWritable) const
{
    // The size is computed here and not by memorySize(), which gives 0 for a one-block area at
    // block 0. A serial number area thus shows 1.
    const auto row = [](const QString &name, const MemoryArea &a) {
        return MemoryAreaRow{name, QString::number(a.firstBlock),
                             QString::number(a.lastBlock - a.firstBlock + 1), a.id};
    };
    QList<MemoryAreaRow> rows;
    for (qsizetype i = 1; i < m_areas.size(); ++i) {
        const MemoryArea &a = m_areas[i];
        if (onlyWritable && !a.writable)
            continue;
        rows.append(row(a.name, a));
    }
    rows.append(row(WholeTagEntry, m_areas[0]));
    return rows;
}

namespace modUHF {

void clampBlockRange(qint32 tagType, qint16 &startBlock, qint16 &numberOfBlocks)
{
    int first = 0;
    int size = 0;
    switch (tagType) {
    case uhftag::IsoB:
        first = 1;
        size = 32;
        break;
    case uhftag::Ata5590:
    case uhftag::Ata5590Uid:
        first = 0;
        size = 16;
        break;
    case uhftag::UcodeEpc119:
        first = 1;
        size = 6;
        break;
    case uhftag::Gen2:
        first = gen2::UserBlock;
        size = gen2::WordsPerBank;
        break;
    default:
        return;
    }
    // The start must be settled before the count is cut against it. For tag type 14, blocks 1 to
    // 6, start 5 with count 4 would reach block 8, so the count becomes 1 + 6 - 5 = 2. Start 9
    // moves to 6, which leaves a count of 1 at most.
    if (startBlock < first)
        startBlock = qint16(first);
    if (startBlock > first + size - 1)
        startBlock = qint16(first + size - 1);
    if (startBlock + numberOfBlocks > first + size)
        numberOfBlocks = qint16(first + size - startBlock);
}

} // namespace modUHF
