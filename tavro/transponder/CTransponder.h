#pragma once

#include "Gen2Numbering.h"
#include "TagTypeLists.h"

#include <QList>
#include <QString>
#include <QtGlobal>

// One named memory area of a UHF transponder. The hundreds of the id give
// the tag family (1xx ISO 18000-6 B, 2xx EPC class 1 Gen 2, 3xx UCODE EPC
// 1.19, 4xx TAGIDU/ATA5590, 5xx TAGIDU/ATA5590 with UID); xx00 is the whole
// tag. Blocks are inclusive.
struct MemoryArea
{
    QString name;
    qint32 id = 0;
    qint16 firstBlock = 0;
    qint16 lastBlock = 0;
    bool readable = false;
    bool writable = false;
    bool operator==(const MemoryArea &) const = default;
};

// A row of the area list view: name, first block and size as decimal text,
// and the area id.
struct MemoryAreaRow
{
    QString name;
    QString firstBlock;
    QString size;
    qint32 id = 0;
    bool operator==(const MemoryAreaRow &) const = default;
};

// Tag type codes of the UHF transponders the memory model knows.
namespace uhftag {
inline constexpr qint32 IsoB = 10;
inline constexpr qint32 Ata5590 = 13;
inline constexpr qint32 UcodeEpc119 = 14;
inline constexpr qint32 Gen2 = 16;
inline constexpr qint32 Ata5590Uid = 18;
} // namespace uhftag

// The memory model of a UHF transponder: for a reader device type, a tag
// type and (Gen2) a chip type, the block size, the most blocks one read and
// one write may cover, and the named memory areas. Every change of the
// reader, tag or chip type rebuilds the area list; only the state after the
// last change counts.
class CTransponder
{
public:
    CTransponder();

    qint32 leserKennung() const { return m_leserKennung; }
    void setLeserKennung(qint32 deviceType);
    qint32 transponderKennung() const { return m_transponderKennung; }
    void setTransponderKennung(qint32 tagType);
    qint32 chipKennung() const { return m_chipKennung; }
    void setChipKennung(qint32 chip);

    // Stored and returned only.
    QString transponderName() const { return m_transponderName; }
    void setTransponderName(const QString &name) { m_transponderName = name; }
    QString ChipName() const { return m_chipName; }
    void setChipName(const QString &name) { m_chipName = name; }

    qint16 blockSize() const { return m_blockSize; }
    void setBlockSize(qint16 size) { m_blockSize = size; }

    // First and last block of the area added last.
    qint16 currentStartBlock() const;
    void setCurrentStartBlock(qint16 block);
    qint16 currentEndBlock() const;
    void setCurrentEndBlock(qint16 block);

    qint16 maxBlocksSchreiben() const { return m_maxBlocksSchreiben; }
    void setMaxBlocksSchreiben(qint16 n) { m_maxBlocksSchreiben = n; }
    qint16 maxBlocksLesen() const { return m_maxBlocksLesen; }
    void setMaxBlocksLesen(qint16 n) { m_maxBlocksLesen = n; }

    // First and last block of the first area with the id; 0 when none.
    qint16 memoryStart(qint32 areaId) const;
    qint16 memoryEnd(qint32 areaId) const;
    // lastBlock - firstBlock + 1; 0 when both are 0 (also for a one-block
    // area at block 0) and for an id that is not in the list.
    qint16 memorySize(qint32 areaId) const;

    // Quick select: the start and end block and the block count of an area.
    // `numberOfBlocks` is the caller's count going in; some areas keep or
    // clamp it. The callers apply nothing when it comes out 0 or less;
    // `endBlock` only bounds the start blocks a dialog offers.
    void setMemoryParameters(qint32 areaId, qint16 &startBlock, qint16 &endBlock,
                             qint16 &numberOfBlocks) const;

    // The list box entries: the named areas (only the writable ones when
    // asked), then "---" for the whole tag; item data is the area id. The
    // list is shown without a selection.
    QList<mox::ListEntry> speicherToListbox(bool onlyWritable) const;
    // The same as list view rows with first block and size.
    QList<MemoryAreaRow> speicherToListView(bool onlyWritable) const;

    // The number of named areas (element 0, the whole tag, not counted).
    int anzahlSpeicherBereiche() const { return int(m_areas.size()) - 1; }
    // Element 0 is the whole tag, 1..n the named areas in table order.
    const QList<MemoryArea> &areas() const { return m_areas; }

    // The end blocks of a Gen2 chip's areas.
    static qint16 epcEnd(qint32 chip);
    static qint16 tidEndOfList(qint32 chip);
    static qint16 tidEndOfQuickSelect(qint32 chip);

private:
    void buildAreas();
    void buildIsoBAreas();
    void buildUcodeAreas();
    void buildAta5590Areas();
    void buildAta5590UidAreas();
    void buildGen2Areas();
    void clearAreas();
    void setLimits(qint16 blockSize, qint16 maxRead, qint16 maxWrite);
    void setAreaRecord(qint32 id, const QString &name, qint16 first, qint16 last, bool readable,
                       bool writable);
    void addArea(qint32 id, const QString &name, qint16 first, qint16 last, bool readable,
                 bool writable);
    MemoryArea areaById(qint32 id) const;

    qint32 m_leserKennung = 0;
    qint32 m_transponderKennung = 0;
    qint32 m_chipKennung = 0;
    QString m_transponderName;
    QString m_chipName;
    qint16 m_blockSize = 0;
    qint16 m_maxBlocksLesen = 0;
    qint16 m_maxBlocksSchreiben = 0;
    QList<MemoryArea> m_areas;
};

namespace modUHF {

// Keeps a block range inside the user memory of the tag type (10: blocks
// 1-32; 13 and 18: 0-15; 14: 1-6; 16: 192-255): the start is moved into the
// range and the count cut so the range ends inside it. A count is never
// raised. Other tag types have no known range and are left as they are.
void clampBlockRange(qint32 tagType, qint16 &startBlock, qint16 &numberOfBlocks);

} // namespace modUHF
