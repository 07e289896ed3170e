// The UHF tag memory model, its block clamp, the UHF tag and chip lists and
// the UHF dialogs' settings records.

#include "CTransponder.h"
#include "TagOpSettings.h"
#include "UhfLists.h"

#include "CIniFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The two reader generations differ in the block limits for tag type 16 (8 read and 16 write here,
// 32 and 32 on the Gen2 reader) and in the tag types they offer.
constexpr qint32 OlderUhfReader = 0x2063;
constexpr qint32 Gen2Reader = 0x2185;

// Builds a model through its three setters. The order is not essential: the model remembers a chip
// set under another tag type and applies it once the type becomes 16.
CTransponder model(qint32 reader, qint32 tagType, qint32 chip)
{
    CTransponder t;
    t.setLeserKennung(reader);
    t.setTransponderKennung(tagType);
    t.setChipKennung(chip);
    return t;
}

// Starts at -7, a value no test here expects, so an output that setMemoryParameters leaves
// unwritten shows up as a failure.
struct QuickSelect
{
    qint16 start = -7;
    qint16 end = -7;
    qint16 count = -7;
};

// The count goes both ways: the caller passes the wanted number of blocks, and the model keeps it,
// cuts it or replaces it, depending on the area.
QuickSelect quickSelect(const CTransponder &t, qint32 id, qint16 countIn)
{
    QuickSelect q;
    q.count = countIn;
    t.setMemoryParameters(id, q.start, q.end, q.count);
    return q;
}

QStringList names(const QList<mox::ListEntry> &list)
{
    QStringList out;
    for (const auto &e : list)
        out << e.text;
    return out;
}

TEST(Gen2NumberingTest, BlocksOfTheFixedPlaces)
{
    // These are checked when the test is compiled. Each bank takes 64 numbers, so a block is bank
    // * 64 + word: word 1 of bank 1 is 65, bank 2 starts at 128 and bank 3 at 192. Word 5 of bank
    // 3 is therefore 197.
    static_assert(gen2::KillPasswordBlock == 0 && gen2::AccessPasswordBlock == 2);
    static_assert(gen2::PcBlock == 65 && gen2::EpcBlock == 66);
    static_assert(gen2::TidBlock == 128 && gen2::UserBlock == 192 && gen2::LastBlock == 255);
    EXPECT_EQ(gen2::blockNumber(3, 5), 197);
}

// --- The memory model: limits and areas per tag type and chip. ---

TEST(CTransponderTest, NewObjectIsTheEmptyModel)
{
    const CTransponder t;
    EXPECT_EQ(t.transponderKennung(), 0);
    EXPECT_EQ(t.blockSize(), 0);
    EXPECT_EQ(t.maxBlocksLesen(), 0);
    EXPECT_EQ(t.maxBlocksSchreiben(), 0);
    // The count leaves out entry 0 of areas(), which stands for the whole tag. So areas() has two
    // entries here although the count is 1.
    ASSERT_EQ(t.anzahlSpeicherBereiche(), 1);
    EXPECT_EQ(t.areas()[0], MemoryArea{});
    EXPECT_EQ(t.areas()[1], (MemoryArea{QString(), 0, 0, 0, true, true}));
    // A writable-only list: the nameless area and "---" with item data 0.
    EXPECT_EQ(t.speicherToListbox(true),
              (QList<mox::ListEntry>{{QString(), 0}, {QStringLiteral("---"), 0}}));
}

// Entry 0 of areas() is the whole tag and the named areas follow it, hence mid(1) below. The
// fields of an area are name, id, first block, last block, readable and writable.
TEST(CTransponderTest, TagTypesWithEightByteBlocks)
{
    struct Case
    {
        qint32 tagType;
        MemoryArea whole;
        QList<MemoryArea> named;
    };
    const QList<Case> cases{
        {10,
         {"ISO 18000-6 B", 100, 0, 32, true, true},
         {{"Serial Number", 101, 0, 0, true, false}, {"User Memory", 102, 1, 32, true, true}}},
        {14,
         {"UCODE EPC 1.19", 300, 0, 6, true, true},
         {{"Serial Number", 301, 0, 0, true, false}, {"User Memory", 302, 1, 6, true, true}}},
        {13,
         {"TAGIDU/ATA5590", 400, 0, 19, true, true},
         {{"Tag ID", 401, 16, 17, true, true},
          {"System Info", 402, 18, 19, true, true},
          {"User Memory", 403, 0, 15, true, true}}},
        {18,
         {"TAGIDU/ATA5590 with UID", 500, 0, 20, true, true},
         {{"Tag ID", 501, 16, 17, true, true},
          {"System Info", 502, 18, 19, true, true},
          {"User Memory", 503, 0, 15, true, true},
          {"ID Manufacture", 504, 20, 20, true, false}}},
    };
    for (const Case &c : cases) {
        // The reader and chip do not matter for these tag types.
        for (qint32 reader : {OlderUhfReader, Gen2Reader}) {
            // Chip 2059 is passed on purpose: with tag type 16 it raises both limits to 40, so a
            // limit of 4 here proves that the chip is ignored.
            const CTransponder t = model(reader, c.tagType, 2059);
            EXPECT_EQ(t.blockSize(), 8) << c.tagType;
            EXPECT_EQ(t.maxBlocksLesen(), 4) << c.tagType;
            EXPECT_EQ(t.maxBlocksSchreiben(), 4) << c.tagType;
            EXPECT_EQ(t.areas()[0], c.whole) << c.tagType;
            EXPECT_EQ(t.areas().mid(1), c.named) << c.tagType;
        }
    }
}

TEST(CTransponderTest, Gen2PlainChipOnAnOlderAndOnAGen2Reader)
{
    const CTransponder older = model(OlderUhfReader, 16, 0);
    EXPECT_EQ(older.blockSize(), 2);
    EXPECT_EQ(older.maxBlocksLesen(), 8);
    EXPECT_EQ(older.maxBlocksSchreiben(), 16);
    // The EPC area runs from 66 to 71, which is six blocks of 2 bytes, or 12 bytes.
    EXPECT_EQ(older.areas()[0], (MemoryArea{"EPC class 1 GEN 2", 200, 0, 255, true, true}));
    EXPECT_EQ(older.areas().mid(1),
              (QList<MemoryArea>{{"Kill Password", 201, 0, 1, true, true},
                                 {"Access Password", 202, 2, 3, true, true},
                                 {"EPC Electronic Product Code", 203, 66, 71, true, true},
                                 {"PC Protocol Control", 204, 65, 65, true, true},
                                 {"TID Transponder Identification", 205, 128, 129, true, false},
                                 {"User Memory", 206, 192, 255, true, true}}));
    // A Gen2 reader raises both limits to 32. Only the limits are compared here; the chip table
    // below checks areas on both readers.
    const CTransponder gen2 = model(Gen2Reader, 16, 0);
    EXPECT_EQ(gen2.maxBlocksLesen(), 32);
    EXPECT_EQ(gen2.maxBlocksSchreiben(), 32);
}

// Runs each chip on both readers. The areas must come out the same, while the limits depend on the
// reader unless the chip sets its own.
TEST(CTransponderTest, Gen2ChipTable)
{
    struct Case
    {
        qint32 chip;
        // The end of the TID area is kept twice because the area list and the quick select can
        // disagree: for chip 304 the list ends at 129 and the quick select at 133.
        qint16 epcEnd, tidEndList, tidEndQuick;
        qint16 userFirst, userLast; // 0, 0: none
        bool userWritable;
        qint16 chipLimit; // both limits on any reader, 0: the reader's
    };
    // The last two rows are equal on purpose: a chip code the model does not know, 12345, gets the
    // same areas and limits as the plain chip 0.
    const QList<Case> cases{
        {1, 71, 131, 131, 192, 205, true, 14},    {3, 80, 131, 131, 192, 223, true, 0},
        {4, 80, 131, 131, 0, 0, true, 0},         {64, 71, 129, 129, 0, 0, true, 0},
        {80, 71, 129, 129, 0, 0, true, 0},        {97, 71, 129, 129, 192, 195, false, 0},
        {147, 71, 129, 129, 0, 0, true, 0},       {256, 73, 133, 133, 192, 193, true, 0},
        {260, 73, 133, 133, 192, 223, true, 0},   {261, 73, 133, 133, 192, 223, true, 0},
        {268, 97, 133, 133, 192, 199, true, 0},   {304, 73, 129, 133, 0, 0, true, 0},
        {2054, 73, 131, 131, 0, 0, true, 0},      {2055, 73, 131, 131, 0, 0, true, 0},
        {2058, 81, 131, 131, 192, 223, true, 32}, {2059, 93, 131, 131, 192, 231, true, 40},
        {0, 71, 129, 129, 192, 255, true, 0},     {12345, 71, 129, 129, 192, 255, true, 0},
    };
    for (const Case &c : cases) {
        for (qint32 reader : {OlderUhfReader, Gen2Reader}) {
            const CTransponder t = model(reader, 16, c.chip);
            EXPECT_EQ(t.memoryEnd(203), c.epcEnd) << c.chip;
            EXPECT_EQ(t.memoryStart(205), 128) << c.chip;
            EXPECT_EQ(t.memoryEnd(205), c.tidEndList) << c.chip;
            EXPECT_EQ(t.memoryStart(206), c.userFirst) << c.chip;
            EXPECT_EQ(t.memoryEnd(206), c.userLast) << c.chip;
            // Kill password, access password, EPC, PC and TID exist for every chip in the table;
            // user memory is the sixth area where the chip has it.
            EXPECT_EQ(t.anzahlSpeicherBereiche(), c.userFirst ? 6 : 5) << c.chip;
            // Without user memory the last area is a different one, so its writable flag would say
            // nothing about this column.
            if (c.userFirst) {
                EXPECT_EQ(t.areas().last().writable, c.userWritable) << c.chip;
            }
            const bool gen2 = reader == Gen2Reader;
            // A chip's own limit wins over the reader's. Chip 1 gives 14 for reading and writing
            // on both readers; chip 3 has no limit of its own and gives 8 and 16 on the older
            // reader, 32 and 32 on the Gen2 one.
            const qint16 read = c.chipLimit ? c.chipLimit : (gen2 ? 32 : 8);
            const qint16 write = c.chipLimit ? c.chipLimit : (gen2 ? 32 : 16);
            EXPECT_EQ(t.maxBlocksLesen(), read) << c.chip << " " << reader;
            EXPECT_EQ(t.maxBlocksSchreiben(), write) << c.chip << " " << reader;

            const QuickSelect epc = quickSelect(t, 203, 5);
            EXPECT_EQ(epc.start, 66);
            EXPECT_EQ(epc.end, c.epcEnd) << c.chip;
            // The count passed in, 5, is replaced by the size of the whole area. For chip 268 the
            // end is 97, so 97 - 65 = 32 blocks starting at 66.
            EXPECT_EQ(epc.count, c.epcEnd - 65) << c.chip;
            const QuickSelect tid = quickSelect(t, 205, 5);
            EXPECT_EQ(tid.start, 128);
            EXPECT_EQ(tid.end, c.tidEndQuick) << c.chip;
            // Follows the quick select's own end, not the list's: chip 304 gives 133 - 127 = 6
            // blocks although its listed area holds two.
            EXPECT_EQ(tid.count, c.tidEndQuick - 127) << c.chip;
        }
    }
}

// The area is missing from the list, and asking for its id all the same must give a count of 0
// instead of failing.
TEST(CTransponderTest, ChipWithoutUserMemoryQuickSelectsNothing)
{
    for (qint32 chip : {4, 64, 147, 304, 2054, 2055}) {
        const CTransponder t = model(OlderUhfReader, 16, chip);
        EXPECT_FALSE(names(t.speicherToListbox(false)).contains("User Memory")) << chip;
        const QuickSelect q = quickSelect(t, 206, 4);
        EXPECT_EQ(q.count, 0) << chip;
        EXPECT_EQ(q.start, 0) << chip;
    }
    // With user memory the count is kept, or cut to the area's size.
    const CTransponder monza4d = model(OlderUhfReader, 16, 256);
    // Chip 256 has two user blocks, 192 and 193. A wanted count of 1 fits and is kept; 9 is cut to
    // 2.
    const QuickSelect kept = quickSelect(monza4d, 206, 1);
    EXPECT_EQ(kept.start, 192);
    EXPECT_EQ(kept.end, 193);
    EXPECT_EQ(kept.count, 1);
    EXPECT_EQ(quickSelect(monza4d, 206, 9).count, 2);
}

// The writable list leaves out the TID as well as this chip's user memory, since neither area is
// writable.
TEST(CTransponderTest, ReadOnlyUserMemoryOfMonzaIdIsListedOnlyForReading)
{
    const CTransponder t = model(OlderUhfReader, 16, 97);
    EXPECT_EQ(names(t.speicherToListbox(false)),
              (QStringList{"Kill Password", "Access Password", "EPC Electronic Product Code",
                           "PC Protocol Control", "TID Transponder Identification", "User Memory",
                           "---"}));
    EXPECT_EQ(names(t.speicherToListbox(true)),
              (QStringList{"Kill Password", "Access Password", "EPC Electronic Product Code",
                           "PC Protocol Control", "---"}));
    const auto list = t.speicherToListbox(false);
    EXPECT_EQ(list[0].itemData, 201);
    // The whole tag is entry 0 of areas() but comes last in the list box, shown as "---" with its
    // own id.
    EXPECT_EQ(list.last().itemData, 200);
}

TEST(CTransponderTest, QuickSelectTable)
{
    struct Case
    {
        qint32 tagType;
        qint32 id;
        // Mostly 9, a count that no fixed area expects back, so a result of 1 or 2 must come from
        // the model.
        qint16 countIn;
        qint16 start, end, count;
    };
    // Only user memory takes the caller's count into account: type 14 keeps 4 but cuts 10 to its 6
    // blocks. The whole tag gives 1, the other areas give their own size, and an unknown id gives
    // zeros throughout.
    const QList<Case> cases{
        // The whole tag, for every tag type.
        {10, 100, 9, 0, 255, 1},
        {16, 200, 9, 0, 255, 1},
        {14, 300, 9, 0, 255, 1},
        {13, 400, 9, 0, 255, 1},
        {18, 500, 9, 0, 255, 1},
        {10, 101, 9, 0, 0, 1},
        {14, 301, 9, 0, 0, 1},
        // ISO 18000-6 B user memory: start blocks up to 27, at most 32 blocks.
        {10, 102, 3, 1, 27, 3},
        {10, 102, 40, 1, 27, 32},
        {16, 201, 9, 0, 1, 2},
        {16, 202, 9, 2, 3, 2},
        {16, 204, 9, 65, 65, 1},
        {14, 302, 4, 1, 6, 4},
        {14, 302, 10, 1, 6, 6},
        {13, 401, 9, 16, 17, 2},
        {18, 501, 9, 16, 17, 2},
        {13, 402, 9, 18, 19, 2},
        {18, 502, 9, 18, 19, 2},
        {13, 403, 20, 0, 15, 16},
        {18, 503, 5, 0, 15, 5},
        {18, 504, 9, 20, 20, 1},
        {16, 999, 9, 0, 0, 0},
        {16, -1, 9, 0, 0, 0},
    };
    for (const Case &c : cases) {
        const QuickSelect q = quickSelect(model(OlderUhfReader, c.tagType, 0), c.id, c.countIn);
        EXPECT_EQ(q.start, c.start) << c.id;
        EXPECT_EQ(q.end, c.end) << c.id;
        EXPECT_EQ(q.count, c.count) << c.id << " in " << c.countIn;
    }
}

TEST(CTransponderTest, MemorySizeOfBlockZeroAndOfUnknownIdsIsZero)
{
    const CTransponder isoB = model(OlderUhfReader, 10, 0);
    // An area from 0 to 0 would span one block by last - first + 1, yet its size is reported as 0.
    // The same area still shows "1" in the list view below.
    EXPECT_EQ(isoB.memorySize(101), 0); // "Serial Number" 0-0
    EXPECT_EQ(isoB.memorySize(102), 32);
    EXPECT_EQ(isoB.memorySize(777), 0);
    EXPECT_EQ(isoB.memoryStart(777), 0);
    EXPECT_EQ(isoB.memoryEnd(777), 0);
    const CTransponder gen2 = model(OlderUhfReader, 16, 0);
    EXPECT_EQ(gen2.memorySize(201), 2);
    // Id 200 is the whole tag, blocks 0 to 255, which makes 256.
    EXPECT_EQ(gen2.memorySize(200), 256);
}

TEST(CTransponderTest, ListViewRowsAndWritableListOfIsoB)
{
    const CTransponder isoB = model(OlderUhfReader, 10, 0);
    EXPECT_EQ(isoB.speicherToListbox(true),
              (QList<mox::ListEntry>{{"User Memory", 102}, {"---", 100}}));
    // The columns are name, first block, number of blocks and id. The whole tag covers 0 to 32,
    // hence 33 in the last row.
    EXPECT_EQ(isoB.speicherToListView(false),
              (QList<MemoryAreaRow>{{"Serial Number", "0", "1", 101},
                                    {"User Memory", "1", "32", 102},
                                    {"---", "0", "33", 100}}));
    const auto gen2 = model(OlderUhfReader, 16, 0).speicherToListView(true);
    EXPECT_EQ(gen2.last(), (MemoryAreaRow{"---", "0", "256", 200}));
}

// Outside tag type 16 a new chip or reader leaves the areas and limits alone, but both are
// remembered and take effect with the next change of type.
TEST(CTransponderTest, ChipAndReaderChangesOutsideGen2ChangeNothing)
{
    CTransponder t = model(OlderUhfReader, 10, 0);
    const QList<MemoryArea> before = t.areas();
    t.setChipKennung(2059);
    t.setLeserKennung(Gen2Reader);
    EXPECT_EQ(t.areas(), before);
    EXPECT_EQ(t.maxBlocksLesen(), 4);
    // The list follows the last change; the stored names are kept.
    t.setTransponderName("tag");
    t.setChipName("chip");
    t.setTransponderKennung(16);
    // 231 and 40 belong to chip 2059, which was set while the tag type was still 10.
    EXPECT_EQ(t.memoryEnd(206), 231);
    EXPECT_EQ(t.maxBlocksLesen(), 40);
    EXPECT_EQ(t.transponderName(), "tag");
    EXPECT_EQ(t.ChipName(), "chip");
}

// User memory is the last area built for tag type 16, so the current blocks are its 192 to 255.
// Setting the current end changes that stored area, and memoryEnd for its id then returns the new
// value.
TEST(CTransponderTest, CurrentBlocksAreThoseOfTheAreaAddedLast)
{
    CTransponder t = model(OlderUhfReader, 16, 0);
    EXPECT_EQ(t.currentStartBlock(), 192);
    EXPECT_EQ(t.currentEndBlock(), 255);
    t.setCurrentEndBlock(200);
    EXPECT_EQ(t.memoryEnd(206), 200);
}

// The start is moved into the type's range first, and the count is then cut to what is left from
// there. For type 10, whose range is 1 to 32, start 30 leaves 32 - 30 + 1 = 3 of the 10 blocks.
// For type 16 the range is the user memory, so start 0 moves to 192.
TEST(ClampBlockRangeTest, Table)
{
    struct Case
    {
        qint32 tagType;
        qint16 start, count;
        qint16 startOut, countOut;
    };
    const QList<Case> cases{
        {10, 0, 4, 1, 4},    // below the range: moved to its first block
        {10, 40, 4, 32, 1},  // beyond it: the last block, one block left
        {10, 30, 10, 30, 3}, // cut at the end
        {10, 5, 0, 5, 0},    // a count is never raised
        {10, 5, -3, 5, -3},   {13, 10, 10, 10, 6},    {18, -5, 20, 0, 16},
        {14, 1, 9, 1, 6},     {14, 7, 1, 6, 1},       {16, 0, 8, 192, 8},
        {16, 250, 8, 250, 6}, {99, 300, 50, 300, 50}, // no known range: unchanged
    };
    for (const Case &c : cases) {
        // The function changes both values in place, so copies are passed and the case keeps its
        // inputs for the failure message.
        qint16 start = c.start;
        qint16 count = c.count;
        modUHF::clampBlockRange(c.tagType, start, count);
        EXPECT_EQ(start, c.startOut) << c.tagType << " " << c.start << " " << c.count;
        EXPECT_EQ(count, c.countOut) << c.tagType << " " << c.start << " " << c.count;
    }
}

// --- The UHF lists. ---

TEST(UhfListsTest, ChipListInOrder)
{
    const auto chips = modUHF::gen2ChipTypes();
    // Stops the test on a wrong size, because the entries are picked by position below.
    ASSERT_EQ(chips.size(), 16);
    EXPECT_EQ(chips.first(), (mox::ListEntry{"---", 0}));
    EXPECT_EQ(chips[4], (mox::ListEntry{"Impinj Monza 4QT", 261}));
    EXPECT_EQ(chips[9], (mox::ListEntry{"Philips UCode EPC G2", 1}));
    EXPECT_EQ(chips.last(), (mox::ListEntry{"NXP UCODE G2iM+", 2059}));
    // Every listed chip is one the memory model knows by name.
    for (const auto &e : chips)
        EXPECT_GE(e.itemData, 0);
    // A stored chip code without an entry (80) leaves the box without
    // selection.
    EXPECT_EQ(modUHF::chipSelection(chips, 80), -1);
    // The result is the position in the list, not the code: chip 2055 is the entry with index 13.
    EXPECT_EQ(modUHF::chipSelection(chips, 2055), 13);
}

TEST(UhfListsTest, TagTypesByReaderGeneration)
{
    const auto older = modUHF::uhfTagTypes(OlderUhfReader);
    EXPECT_EQ(older, (QList<mox::ListEntry>{{"ISO 18000-6 B", 10},
                                            {"EPC class 1 GEN 2", 16},
                                            {"UCODE EPC 1.19", 14},
                                            {"TAGIDU/ATA5590", 13},
                                            {"TAGIDU/ATA5590 with UID", 18}}));
    // Returns the position of the type in the list. Unlike a chip, an unknown type falls back to
    // the first entry, and only an empty list gives -1.
    EXPECT_EQ(modUHF::tagTypeSelection(older, 13), 3);
    // A Gen2 reader with a stored tag type 10: "EPC class 1 GEN 2" alone,
    // selected as the first entry.
    const auto gen2 = modUHF::uhfTagTypes(Gen2Reader);
    EXPECT_EQ(gen2, (QList<mox::ListEntry>{{"EPC class 1 GEN 2", 16}}));
    EXPECT_EQ(modUHF::tagTypeSelection(gen2, 10), 0);
    EXPECT_EQ(modUHF::tagTypeSelection({}, 10), -1);
    // These lists differ from the HF dialogs' UHF entries.
    EXPECT_NE(older, mox::uhfTagTypes());
}

// Lock lists have no entry for type 16, and the lock selection then answers -1, where
// tagTypeSelection would choose the first entry.
TEST(UhfListsTest, LockListLeavesGen2Unselected)
{
    const auto lock = modUHF::uhfLockTagTypes();
    EXPECT_EQ(names(lock), (QStringList{"ISO 18000-6 B", "UCODE EPC 1.19", "TAGIDU/ATA5590"}));
    EXPECT_EQ(modUHF::lockTagTypeSelection(lock, 16), -1);
    EXPECT_EQ(modUHF::lockTagTypeSelection(lock, 14), 1);
}

// --- The one settings record set and its INI sections. ---

class TagOpSettingsSetTest : public testing::Test
{
protected:
    // Must stay declared before m_ini, which takes its path from here.
    QTemporaryDir m_dir;
    CIniFile m_ini{m_dir.path() + "/tavro.ini"};
};

TEST_F(TagOpSettingsSetTest, FirstStartGivesTheDefaults)
{
    transponder::TagOpSettingsSet set;
    // Two values are moved away from their defaults first, so the test proves that loading from an
    // empty file resets them.
    set.uhfReadSettings.TagType = 10;
    set.showTagFunctionsAscii = false;
    EXPECT_TRUE(mox::loadAllTagOpSettings(m_ini, set).isEmpty());
    for (const auto &uhf : {set.uhfReadSettings, set.uhfWriteSettings}) {
        EXPECT_EQ(uhf.TagType, 16);
        EXPECT_EQ(uhf.ChipType, 0);
        EXPECT_EQ(uhf.StartBlock, 0);
        EXPECT_EQ(uhf.NumberOfBlocks, 1);
        // -1 means that no memory area is chosen.
        EXPECT_EQ(uhf.QuickSelect, -1);
        EXPECT_EQ(uhf.BlockSize, 2);
        EXPECT_EQ(uhf.AutoFill, 2);
    }
    EXPECT_TRUE(set.showTagFunctionsAscii);
    EXPECT_FALSE(set.epcInputAscii);
    EXPECT_EQ(set.readSettings.BlockSize, 8);
}

// The seven values all differ from the defaults, so a field that was not saved or loaded would be
// noticed.
TEST_F(TagOpSettingsSetTest, UhfRecordsRoundTripInKeyOrder)
{
    transponder::UhfTagSettings saved;
    saved.QuickSelect = 206;
    saved.TagType = 10;
    saved.ChipType = 2059;
    saved.NumberOfBlocks = 4;
    saved.StartBlock = 194;
    saved.BlockSize = 8;
    saved.AutoFill = 0;
    modUHF::saveUhfTagSettings(m_ini, modUHF::UhfWriteSection, saved);
    m_ini.WriteNumber("Options", "ShowTagFunctionsAscii", 0);
    // Any number other than 0 should count as true, which -1 checks; the line above covers 0 as
    // false.
    m_ini.WriteNumber("Gen2Personalisation", "EpcInputAscii", -1);

    transponder::TagOpSettingsSet set;
    EXPECT_TRUE(mox::loadAllTagOpSettings(m_ini, set).isEmpty());
    EXPECT_EQ(set.uhfWriteSettings, saved);
    // Only the write section was saved. The read record must keep its defaults, which shows that
    // the two sections do not mix.
    EXPECT_EQ(set.uhfReadSettings, transponder::UhfTagSettings{});
    EXPECT_FALSE(set.showTagFunctionsAscii);
    EXPECT_TRUE(set.epcInputAscii);

    QFile file(m_ini.resolvedPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(file.readAll());
    ASSERT_TRUE(text.contains("[UHF tag write]"));
    // The keys in the order the file must have them. The loop compares each with the one before
    // it, so the seven keys give six checks.
    const QStringList keys{"TagType",     "ChipType",  "NumberOfBlocks", "StartBlock",
                           "QuickSelect", "BlockSize", "AutoFill"};
    for (qsizetype i = 1; i < keys.size(); ++i)
        EXPECT_LT(text.indexOf(keys[i - 1] + "="), text.indexOf(keys[i] + "="))
            << keys[i].toStdString();
}

// 40000 does not fit into a signed 16-bit field, whose largest value is 32767. StartBlock keeps
// its default 0 and is reported as "section/key", and its neighbours in the section still load.
TEST_F(TagOpSettingsSetTest, UhfValueBeyond16BitsKeepsItsDefaultAndIsReported)
{
    m_ini.WriteNumber(modUHF::UhfReadSection, "StartBlock", 40000);
    m_ini.WriteNumber(modUHF::UhfReadSection, "ChipType", 2058);
    m_ini.WriteNumber(modUHF::UhfReadSection, "QuickSelect", 100000); // 32-bit: fits
    transponder::TagOpSettingsSet set;
    EXPECT_EQ(mox::loadAllTagOpSettings(m_ini, set), QStringList{"UHF tag read/StartBlock"});
    EXPECT_EQ(set.uhfReadSettings.StartBlock, 0);
    EXPECT_EQ(set.uhfReadSettings.ChipType, 2058);
    EXPECT_EQ(set.uhfReadSettings.QuickSelect, 100000);
}

} // namespace
