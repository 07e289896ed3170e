// The program format: stream primitives, headers, program blocks, "STLV"
// chunks and the built-in default program.

#include "DescProgram.h"
#include "CCfgBlockList.h"
#include "CCfgReader.h"
#include "CDescPages.h"
#include "CfgMemoryImage.h"
#include "DescProgramBuilder.h"
#include "RecordingWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace descprogram;

namespace {

CCfgBlock blockOf(const std::vector<uint8_t> &bytes)
{
    CCfgBlock block;
    block.SetData(bytes.data(), bytes.size());
    return block;
}

struct VarIntCase
{
    std::vector<uint8_t> bytes;
    uint32_t value;
    // The position after the read, also when the read fails.
    std::size_t used;
    bool ok;
};

} // namespace

TEST(DescProgramReader, VarIntTable)
{
    // The first byte picks the form. Up to 0x7F it is the value itself. From 0x80 it stands for a
    // run of one bits, one more than the amount above 0x80, so 0x87 gives eight ones, 0xFF; by
    // 0x9F all 32 bits are set, and 0xEF gives no more. From 0xF0 the low bits give the number of
    // bytes that follow, less one, lowest byte first: 0xF1, 0x34, 0x12 is 0x1234.
    const std::vector<VarIntCase> cases = {
        {{0x00}, 0, 1, true},
        {{0x7F}, 127, 1, true},
        {{0x80}, 1, 1, true},
        {{0x81}, 3, 1, true},
        {{0x87}, 0xFF, 1, true},
        {{0x8F}, 0xFFFF, 1, true},
        {{0x9E}, 0x7FFFFFFF, 1, true},
        {{0x9F}, 0xFFFFFFFF, 1, true},
        {{0xEF}, 0xFFFFFFFF, 1, true},
        {{0xF0, 0x34}, 0x34, 2, true},
        {{0xF1, 0x34, 0x12}, 0x1234, 3, true},
        {{0xF3, 0x78, 0x56, 0x34, 0x12}, 0x12345678, 5, true},
        // Cut short: fails at the end with 0.
        {{0xF3, 0x78, 0x56}, 0, 3, false},
        {{}, 0, 0, false},
        // More than four value bytes: the surplus ones are skipped.
        {{0xF5, 1, 2, 3, 4, 5, 6}, 0x04030201, 7, true},
    };
    for (const auto &c : cases) {
        CCfgBlock block = blockOf(c.bytes);
        CCfgReader reader;
        reader.SetBlock(&block);
        // Neither 0 nor an expected value, so a failed read has to write its 0 to pass.
        uint32_t value = 99;
        EXPECT_EQ(reader.ReadVarInt(value), c.ok) << testing::PrintToString(c.bytes);
        EXPECT_EQ(value, c.value) << testing::PrintToString(c.bytes);
        EXPECT_EQ(reader.Position(), c.used) << testing::PrintToString(c.bytes);
    }
}

TEST(DescProgramReader, BigEndianNumbersAndSoftFailureAtTheEnd)
{
    // Seven bytes: two for the first read, four for the second, and one left over that is too
    // short for another number.
    CCfgBlock block = blockOf({0x00, 0x9F, 0x12, 0x34, 0x56, 0x78, 0xAB});
    CCfgReader reader;
    reader.SetBlock(&block);
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    ASSERT_TRUE(reader.ReadU16(u16));
    EXPECT_EQ(u16, 159);
    ASSERT_TRUE(reader.ReadU32(u32));
    EXPECT_EQ(u32, 0x12345678u);
    // Peek counts from 1, the next unread byte, and gives 0 past the end without moving the
    // position.
    EXPECT_EQ(reader.Peek(1), 0xAB);
    EXPECT_EQ(reader.Peek(2), 0);
    // One byte is left where two are needed. The read fails, gives 0 and moves to the end instead
    // of staying before the odd byte.
    EXPECT_FALSE(reader.ReadU16(u16));
    EXPECT_EQ(u16, 0);
    EXPECT_EQ(reader.Position(), block.size());
    // Filled with nonzero bytes, so the check below shows that a failed ReadBytes clears the whole
    // buffer.
    uint8_t raw[4] = {1, 2, 3, 4};
    EXPECT_FALSE(reader.ReadBytes(4, raw));
    EXPECT_EQ(raw[0] | raw[1] | raw[2] | raw[3], 0);
    // One past the last byte is a valid position, but nothing beyond it is, and PointerAt has no
    // byte to point to there.
    EXPECT_FALSE(reader.Seek(block.size() + 1));
    EXPECT_EQ(reader.Position(), block.size());
    EXPECT_EQ(reader.PointerAt(block.size()), nullptr);
}

TEST(DescProgramReader, StringPieces)
{
    struct Case
    {
        std::size_t length;
        std::size_t stored;
    };
    // Lengths on both sides of the piece limit. 255 is stored as 0xFF, 255 characters and an empty
    // piece, 257 bytes in all; 256 needs a second piece of one character, 258 bytes.
    for (const Case c : {Case{0, 1}, Case{254, 255}, Case{255, 257}, Case{256, 258}}) {
        const std::string text(c.length, 'a');
        std::vector<uint8_t> bytes;
        DescProgramBuilder::appendString(bytes, text);
        ASSERT_EQ(bytes.size(), c.stored) << c.length;
        if (c.length == 256) {
            EXPECT_EQ(bytes[0], 0xFF);
            // The second length byte, behind the first length byte and its 255 characters.
            EXPECT_EQ(bytes[256], 0x01);
        }
        CCfgBlock block = blockOf(bytes);
        CCfgReader reader;
        reader.SetBlock(&block);
        std::string read;
        ASSERT_TRUE(reader.ReadString(read)) << c.length;
        EXPECT_EQ(read, text);
        EXPECT_EQ(reader.Position(), c.stored);
    }
    // A piece cut short and an over-long text both give "" and failure.
    CCfgBlock cut = blockOf({5, 'a', 'b'});
    CCfgReader reader;
    reader.SetBlock(&cut);
    // Starts nonempty so that the failed read is seen to clear it.
    std::string read = "x";
    EXPECT_FALSE(reader.ReadString(read));
    EXPECT_EQ(read, "");
    std::vector<uint8_t> huge;
    // One byte over the limit. The encoding is complete, so the refusal comes from the length
    // alone, and StringTooLong() tells this case from a text cut short.
    DescProgramBuilder::appendString(huge, std::string(MaxStringBytes + 1, 'h'));
    CCfgBlock hugeBlock = blockOf(huge);
    reader.SetBlock(&hugeBlock);
    EXPECT_FALSE(reader.ReadString(read));
    EXPECT_TRUE(reader.StringTooLong());
}

TEST(DescProgramReader, HeaderVersions)
{
    struct Case
    {
        uint16_t version;
        std::size_t prefix;
        bool accepted;
    };
    // Versions 3 and 4 are accepted wherever their header stands, here also behind 40 bytes of
    // preamble. Version 2 counts only at 162, and other versions are refused.
    const std::vector<Case> cases = {
        {3, 0, true},    {4, 0, true},  {3, 40, true}, {2, 0, false}, {2, 162, true},
        {2, 100, false}, {1, 0, false}, {0, 0, false}, {5, 0, false},
    };
    for (const auto &c : cases) {
        DescProgramBuilder builder;
        builder.version = c.version;
        builder.prefix = c.prefix;
        builder.title = "a title long enough to pass forty-one bytes";
        builder.op(KindGroupEnd);
        const auto bytes = builder.build();
        CCfgBlock block = blockOf(bytes);
        CDescPages pages;
        EXPECT_EQ(pages.SelectProgram(&block), c.accepted)
            << "version " << c.version << " at " << c.prefix;
        if (c.accepted) {
            EXPECT_EQ(pages.header().codeStart, builder.codeStart());
            // The header record is the position one past the kind byte, not the kind byte itself.
            EXPECT_EQ(pages.HeaderRecord().value_or(0), builder.recordPointer());
        }
    }
    // A header whose fields run past the block is not accepted.
    DescProgramBuilder builder;
    auto bytes = builder.build();
    // The fixed fields need 23 bytes, so the last of them are missing.
    bytes.resize(20);
    CCfgBlock block = blockOf(bytes);
    CCfgReader reader;
    reader.SetBlock(&block);
    CfgHeaderInfo header;
    EXPECT_FALSE(reader.ReadHeader(header));
}

TEST(DescProgramReader, NextHeaderWalksProgramsBackToBack)
{
    DescProgramBuilder a;
    DescProgramBuilder b;
    b.configId = 2;
    auto bytes = a.build();
    bytes.pop_back(); // the end marker: the next program follows right away
    // Without its end marker the first program is 66 bytes long, so this is both its length and
    // the position of the next kind byte.
    const std::size_t second = bytes.size();
    const auto more = b.build();
    bytes.insert(bytes.end(), more.begin(), more.end());
    CCfgBlock block = blockOf(bytes);
    CCfgReader reader;
    reader.SetBlock(&block);
    // The kind byte of the next program; after the last one its end marker.
    EXPECT_EQ(reader.NextHeader(1).value_or(0), second);
    EXPECT_EQ(reader.NextHeader(second + 1).value_or(0), bytes.size() - 1);
    bytes.pop_back();
    block = blockOf(bytes);
    reader.SetBlock(&block);
    // With the end marker gone, the last program ends exactly where the block does, so there is no
    // byte to report.
    EXPECT_FALSE(reader.NextHeader(second + 1).has_value());
    // No kind byte can stand before position 0, and none of the block is left at its size, so
    // neither can be a header record.
    EXPECT_FALSE(reader.SetHeaderRecord(0));
    EXPECT_FALSE(reader.SetHeaderRecord(bytes.size()));
}

TEST(DescProgramBlocks, ListFindsReplacesAndRemoves)
{
    CCfgBlockList list;
    CCfgBlock *a = list.Add(1, "A", 0x53544C56, 1);
    list.Add(2, "B", 0x53544C56, 2);
    EXPECT_EQ(list.Find("A"), a);
    EXPECT_EQ(list.Find("a"), nullptr);
    EXPECT_EQ(list.FindById(2)->name(), "B");
    // The name wins over the second argument: B is found although it was added with 2. The next
    // line asks for a name that is not listed, and there the 1 leads to A.
    EXPECT_EQ(list.FindForDevice("B", 1)->name(), "B");
    EXPECT_EQ(list.FindForDevice("C", 1)->name(), "A");
    // Adding a listed name replaces that block. The count stays at 2, the new block goes to the
    // end and B moves up to index 0. The pointer a is not used after this, as its block has left
    // the list.
    CCfgBlock *again = list.Add(3, "A", 0, 1);
    EXPECT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.GetAt(1), again);
    EXPECT_EQ(list.Find("A")->id(), 3u);
    EXPECT_EQ(list.GetAt(2), nullptr);
    list.RemoveAt(0);
    // The block keeps its address while its index changes from 1 to 0.
    EXPECT_EQ(list.GetAt(0), again);
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0u);

    CCfgBlock block;
    EXPECT_EQ(block.Append(0), nullptr);
    uint8_t *space = block.Append(2);
    ASSERT_NE(space, nullptr);
    // Written before AppendByte, since adding to the block can move its bytes and leave this
    // pointer stale. The second byte is not set here and is expected to be 0.
    space[0] = 7;
    block.AppendByte(9);
    EXPECT_EQ(block.data(), (std::vector<uint8_t>{7, 0, 9}));
}

TEST(DescProgramBlocks, StlvChunkLoadsEveryProgram)
{
    DescProgramBuilder first;
    first.configId = 0x11;
    first.op(KindGroupEnd);
    DescProgramBuilder second;
    second.configId = 0x22;
    auto programs = first.build();
    // Taking off the end marker puts the second kind byte directly behind the first program, so
    // the loader has to split them by the header length.
    programs.pop_back();
    const auto more = second.build();
    programs.insert(programs.end(), more.begin(), more.end());

    // These three values go into the name given to a program that has none.
    const CDescInterpreter::FileFacts facts{1000, 0xABCD, 0x5F000000};
    const uint32_t tag = 0x53544C56;
    {
        // Version 1: no name; both programs are named by description name.
        CCfgBlockList list;
        CCfgBlock *current = CDescInterpreter::LoadStlvChunk(list, tag, 1, programs.data(),
                                                             programs.size(), {}, facts);
        ASSERT_NE(current, nullptr);
        ASSERT_EQ(list.GetCount(), 2u);
        // The configId followed by the three facts, each as eight hexadecimal digits: 1000 is 3E8.
        EXPECT_EQ(current->name(), "00000011_000003E8_0000ABCD_5F000000");
        EXPECT_EQ(list.GetAt(1)->id(), 0x22u);
        EXPECT_EQ(list.GetAt(1)->tag(), tag);
        // Each block holds its program and the end byte.
        EXPECT_EQ(current->size(), first.build().size());
        EXPECT_EQ(current->data().back(), KindEndMarker);
        // Loading again keeps the blocks that are listed.
        CCfgBlock *kept = CDescInterpreter::LoadStlvChunk(list, tag, 1, programs.data(),
                                                          programs.size(), {}, facts);
        // The same pointer comes back, so callers that hold a block from the first load can go on
        // using it.
        EXPECT_EQ(kept, current);
        EXPECT_EQ(list.GetCount(), 2u);
    }
    {
        // Version 2: the chunk's name goes to the first program.
        std::vector<uint8_t> body = {4, 0, 'n', 'a', 'm', 'e'};
        body.insert(body.end(), programs.begin(), programs.end());
        CCfgBlockList list;
        CCfgBlock *current =
            CDescInterpreter::LoadStlvChunk(list, tag, 2, body.data(), body.size(), {}, facts);
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->name(), "name");
        // The name in the chunk covers the first program alone; the second still gets one made
        // from its id and the facts.
        EXPECT_EQ(list.GetAt(1)->name(), "00000022_000003E8_0000ABCD_5F000000");
        // A name from the caller wins.
        CCfgBlockList other;
        EXPECT_EQ(
            CDescInterpreter::LoadStlvChunk(other, tag, 2, body.data(), body.size(), "given", facts)
                ->name(),
            "given");
        // A name longer than the chunk loads nothing.
        body[0] = 200;
        EXPECT_EQ(
            CDescInterpreter::LoadStlvChunk(other, tag, 2, body.data(), body.size(), {}, facts),
            nullptr);
    }
    // One list for the refused loads below: an unknown chunk version, bytes without a usable
    // header, and a program cut short.
    CCfgBlockList list;
    EXPECT_EQ(
        CDescInterpreter::LoadStlvChunk(list, tag, 3, programs.data(), programs.size(), {}, facts),
        nullptr);
    const std::vector<uint8_t> noise = {0x40, 0x41, 0x03, 0xFF};
    EXPECT_EQ(CDescInterpreter::LoadStlvChunk(list, tag, 1, noise.data(), noise.size(), {}, facts),
              nullptr);
    // A program whose length runs past the chunk is not taken.
    auto cut = first.build();
    // Takes off the end marker, the group end and the last byte of the title, so the header's
    // length reaches 2 bytes past the data.
    cut.erase(cut.end() - 3, cut.end());
    EXPECT_EQ(CDescInterpreter::LoadStlvChunk(list, tag, 1, cut.data(), cut.size(), {}, facts),
              nullptr);
    // A refused load must not leave a partly filled block in the list.
    EXPECT_EQ(list.GetCount(), 0u);
}

TEST(DescProgramBlocks, AVersion2ProgramFromAChunkKeepsItsPreambleAndIsSelectable)
{
    // A version-2 header stands behind a 162-byte preamble; the block keeps
    // it, so the program selects from the chunk as it does from memory.
    DescProgramBuilder v2;
    v2.version = 2;
    v2.prefix = 162;
    v2.configId = 0x33;
    const auto bytes = v2.build();
    CCfgBlock memory;
    memory.SetData(bytes.data(), bytes.size());
    CDescPages fromMemory;
    // Selecting from memory comes first to show that the program itself is good, so a failure
    // further down points at the loading.
    ASSERT_TRUE(fromMemory.SelectProgram(&memory));

    CCfgBlockList list;
    const CDescInterpreter::FileFacts facts{1000, 0xABCD, 0x5F000000};
    CCfgBlock *loaded =
        CDescInterpreter::LoadStlvChunk(list, 0x53544C56, 1, bytes.data(), bytes.size(), {}, facts);
    ASSERT_NE(loaded, nullptr);
    // Same bytes throughout: the preamble is kept, and the end marker already present is not added
    // twice.
    EXPECT_EQ(loaded->data(), bytes);
    CDescPages fromChunk;
    ASSERT_TRUE(fromChunk.SelectProgram(loaded));
    EXPECT_EQ(fromChunk.header().configId, 0x33u);
    EXPECT_EQ(fromChunk.formatVersion(), 2);
}

TEST(DescProgramDefault, DecodesToTheSummaryPageWithFourBindings)
{
    const auto &bytes = defaultProgram();
    ASSERT_EQ(bytes.size(), 163u);
    EXPECT_EQ(bytes[162], KindEndMarker);
    CCfgBlock block(0, DefaultProgramName, 0, 0);
    block.SetData(bytes.data(), bytes.size());

    CDescPages pages;
    ASSERT_TRUE(pages.SelectProgram(&block));
    const CfgHeaderInfo &header = pages.header();
    // 3 bytes of kind and length plus 159 make 162, which is end() and the index of the end
    // marker.
    EXPECT_EQ(header.length, 159);
    EXPECT_EQ(header.formatVersion, 3);
    EXPECT_EQ(header.configId, 0u);
    EXPECT_EQ(header.areaCount, 1);
    EXPECT_EQ(header.bindingCount, 4);
    EXPECT_EQ(header.globalCount, 0);
    EXPECT_EQ(header.reserved, 1);
    EXPECT_EQ(header.title, "unknown Kelvo device");
    // 23 header bytes, 21 for the title, 6 for one area and 24 for four bindings.
    EXPECT_EQ(header.codeStart, 74u);
    EXPECT_EQ(header.end(), 162u);

    MemoryArea area;
    ASSERT_TRUE(pages.ReadMemoryArea(0, area));
    EXPECT_EQ(area.id, 0xFF);
    EXPECT_EQ(area.length, 0);
    // Offset and width in bits. The four bindings follow each other without a gap and cover 80
    // bits, the 10 identification bytes set below.
    const uint16_t expected[4][2] = {{0, 32}, {32, 16}, {48, 16}, {64, 16}};
    for (unsigned i = 0; i < 4; ++i) {
        ValueBinding binding;
        ASSERT_TRUE(pages.ReadBinding(i, binding));
        EXPECT_EQ(binding.kind(), BindIdentification);
        EXPECT_FALSE(binding.msbFirst());
        EXPECT_EQ(binding.offset, expected[i][0]);
        EXPECT_EQ(binding.bits, expected[i][1]);
    }

    // Identification data: serial number, device type, two version words.
    CfgMemoryImage image;
    // Low byte first in every field: 78 56 34 12 is 0x12345678, shown as 305419896, and 46 20 is
    // 0x2046. In the version words the high byte comes before the point, so 05 01 reads v1.05 and
    // 0A 02 reads v2.0A.
    image.SetIdentification({0x78, 0x56, 0x34, 0x12, 0x46, 0x20, 0x05, 0x01, 0x0A, 0x02});
    pages.SetDataSource(&image);
    RecordingWriter writer;
    pages.SetWriter(&writer);
    // Needs the program, the data source and the writer in place. The error text is printed if
    // building fails.
    ASSERT_TRUE(pages.BuildPage()) << pages.lastError();
    const std::vector<std::string> lines = {
        "readonly",
        "endsection",
        "section Unknown device",
        "input v1 [Serial number ] 305419896 w12",
        "input v1 [Device] 0x2046 w7",
        "group Version",
        "input v1 [SW ] v1.05 w6",
        "input v1 [HW/BL ] v2.0A w6",
        "endgroup",
        // The walk over every record meets only the summary page itself, which
        // it steps over: a summary never shows itself twice.
    };
    // Compares the whole output in order, so an extra or missing line fails as well.
    EXPECT_EQ(writer.lines, lines);
    EXPECT_EQ(pages.lastError(), "");
}
