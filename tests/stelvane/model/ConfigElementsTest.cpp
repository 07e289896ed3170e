// Configuration elements: bit layouts, formatting and parsing of each kind,
// ParseNumber, check box validation, value ranges and page limits.

#include "CDescPages.h"
#include "CfgMemoryImage.h"
#include "DescProgramBuilder.h"
#include "ParseNumber.h"
#include "RecordingWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace descprogram;
using Op = CDescInterpreter::Opcode;

namespace {

// A model over a program whose first area holds areaData, all areas loaded.
// (Builders declare their areas before their code: positions depend on them.)
struct Model
{
    // Connects the parts in the order they need: the program is selected first, and the image is
    // laid out before bytes are copied into it. The data starts at index 1 because index 0 holds
    // the area's flags. The copy has no bounds check, so areaData must fit the image; the areas
    // used here hold two bytes. The check is an EXPECT because gtest's ASSERT macros return, which
    // a constructor does not allow.
    Model(const DescProgramBuilder &builder, const std::vector<uint8_t> &areaData)
    {
        const auto bytes = builder.build();
        block.SetData(bytes.data(), bytes.size());
        EXPECT_TRUE(pages.SelectProgram(&block));
        image.Layout(builder.areas);
        std::copy(areaData.begin(), areaData.end(), image.image().begin() + 1);
        image.MarkAllLoaded();
        pages.SetDataSource(&image);
        pages.SetWriter(&writer);
    }

    // The constructor hands pages the addresses of the other three members, so they have to stay
    // in place while pages is used.
    CCfgBlock block;
    CfgMemoryImage image;
    CDescPages pages;
    RecordingWriter writer;
};

// Builds a program with one two-byte area and one page holding what the callback adds. page()
// reports through lengthAt where the page's length belongs, and endPage() needs that place once
// the records are there. Callers add the bindings afterwards, and records refer to them by index.
DescProgramBuilder onePage(const std::function<void(DescProgramBuilder &)> &records)
{
    DescProgramBuilder b;
    b.areas = {{0x01, 0, 0, 2}};
    std::size_t lengthAt = 0;
    b.page(KindPage, "Page", lengthAt);
    records(b);
    b.endPage(lengthAt);
    return b;
}

} // namespace

TEST(ConfigElements, BitLayouts)
{
    struct Case
    {
        uint8_t flags;
        uint16_t offset, bits;
        uint32_t value;
    };
    // All cases read the bytes AB CD. Without BindingMsbFirst, bits count from the low end of
    // 0xCDAB: offset 4 with 12 bits is 0xCDAB >> 4 = 0xCDA. With it, they count from the high end
    // of 0xABCD, so the same range gives 0xBCD. A width of 0 is legal and reads as 0.
    const std::vector<Case> cases = {
        {BindArea | BindingMsbFirst, 4, 12, 0xBCD},
        {BindArea, 4, 12, 0xCDA},
        {BindArea, 0, 8, 0xAB},
        {BindArea | BindingMsbFirst, 0, 16, 0xABCD},
        {BindArea, 0, 16, 0xCDAB},
        {BindArea, 9, 1, 0},
        {BindArea, 8, 1, 1},
        {BindArea | BindingMsbFirst, 8, 1, 1},
        {BindArea, 3, 0, 0},
    };
    for (const auto &c : cases) {
        DescProgramBuilder b;
        b.areas = {{0x01, 0, 0, 2}};
        b.bindings = {{0, c.flags, c.offset, c.bits}};
        Model m(b, {0xAB, 0xCD});
        ElementState state;
        ASSERT_TRUE(m.pages.ReadValue(state, 0)) << c.offset << "/" << c.bits;
        EXPECT_EQ(state.value, c.value) << std::hex << int(c.flags) << " " << c.offset;
        // Writing the value read back changes nothing and marks nothing.
        ASSERT_TRUE(m.pages.WriteValue(state, 0));
        EXPECT_EQ(m.image.image()[0], AreaLoaded);
        // Writing its complement changes only the bound bits.
        state.value = ~c.value;
        ASSERT_TRUE(m.pages.WriteValue(state, 0));
        ElementState again;
        m.pages.ReadValue(again, 0);
        // The complement also has bits set above the bound width, and these must not be stored.
        // For 12 bits the mask is 0xFFF, so 0xBCD comes back as 0x432. The test for 32 avoids a
        // shift by the full width, which C++ leaves undefined.
        const uint32_t mask = c.bits >= 32 ? 0xFFFFFFFF : (1u << c.bits) - 1;
        EXPECT_EQ(again.value, ~c.value & mask);
        // A binding of no bits has nothing to change, so even this write must not mark the area as
        // modified.
        EXPECT_EQ(m.image.image()[0], c.bits ? AreaLoaded | AreaModified : AreaLoaded);
        uint16_t data = uint16_t(m.image.image()[1] << 8 | m.image.image()[2]);
        uint16_t changed = data ^ 0xABCD;
        unsigned count = 0;
        // Each round clears the lowest set bit, so count is the number of bits that differ from
        // the original. A complement flips every bound bit, hence the count must equal the width;
        // a larger one would mean that neighbours were touched.
        for (; changed; changed &= changed - 1)
            ++count;
        EXPECT_EQ(count, c.bits);
    }
    // Bits beyond the area or more than 32 of them are not located.
    for (const ValueBinding binding :
         {ValueBinding{0, BindArea, 9, 8}, ValueBinding{0, BindArea, 0, 33},
          ValueBinding{1, BindArea, 0, 1}}) {
        DescProgramBuilder b;
        b.areas = {{0x01, 0, 0, 2}};
        b.bindings = {binding};
        Model m(b, {0xAB, 0xCD});
        ElementState state;
        // The three fail for different reasons: 9 + 8 = 17 bits exceed the 16 of the area, 33 bits
        // exceed a 32-bit value, and area index 1 does not exist.
        EXPECT_FALSE(m.pages.ReadValue(state, 0));
        EXPECT_EQ(state.value, 0u);
    }
}

TEST(ConfigElements, FormatAndParseByKind)
{
    struct Case
    {
        const char *what;
        std::function<void(DescProgramBuilder &)> record;
        uint32_t value;
        const char *shown;
        const char *posted;
        bool postValid;
        // Compared if it is nonzero or the post is valid. An invalid row with 0 therefore makes no
        // statement about the value, while 101 above the maximum must be stored although it is
        // refused.
        uint32_t postedValue;
    };
    // Hex numbers are padded to the digits of their maximum, so 10 shows as 0x0A below 0xFF. A 0x
    // prefix is accepted in a decimal field too. The scaled number multiplies by 10 for display,
    // and a posted 25 comes back as 3, not 2. Versions show the high byte, then the low byte in
    // two digits, and ignore what is posted.
    const std::vector<Case> cases = {
        {"decimal", [](auto &b) { b.number(KindNumber, 5, 0, "n", 0, 100); }, 42, "42", "0x1F",
         true, 31},
        {"decimal with a letter", [](auto &b) { b.number(KindNumber, 5, 0, "n", 0, 100); }, 42,
         "42", "12A", false, 0},
        {"decimal with a leading blank", [](auto &b) { b.number(KindNumber, 5, 0, "n", 0, 100); },
         42, "42", " 12", false, 0},
        {"decimal empty", [](auto &b) { b.number(KindNumber, 5, 0, "n", 0, 100); }, 42, "42", "",
         false, 0},
        {"decimal above maximum", [](auto &b) { b.number(KindNumber, 5, 0, "n", 0, 100); }, 42,
         "42", "101", false, 101},
        {"hex, maximum 0xFF", [](auto &b) { b.number(KindHexNumber, 5, 0, "h", 0, 0xFF); }, 10,
         "0x0A", "1f", true, 0x1F},
        {"hex, maximum 0xFFFFFFFF",
         [](auto &b) { b.number(KindHexNumber, 5, 0, "h", 0, 0xFFFFFFFF); }, 10, "0x0000000A",
         "0x1F", true, 0x1F},
        {"hex, maximum 0xFFFF", [](auto &b) { b.number(KindHexNumber, 5, 0, "h", 0, 0xFFFF); },
         0xAB, "0x00AB", "0X12", true, 0x12},
        {"scaled",
         [](auto &b) {
             b.op(KindScaledNumber)
                 .varint(10)
                 .str("ms")
                 .u8(4)
                 .u16(0)
                 .str("t")
                 .varint(0)
                 .varint(100);
         },
         3, "30", "25", true, 3},
        {"version", [](auto &b) { b.op(KindVersion).u16(0).str("v"); }, 0x0102, "v1.02", "junk",
         true, 0x0102},
        {"version decimal minor", [](auto &b) { b.op(KindVersion).u16(0).str("v"); }, 0x010A,
         "v1.10", "", true, 0x010A},
        {"hex version", [](auto &b) { b.op(KindHexVersion).u16(0).str("v"); }, 0x010A, "v1.0A", "",
         true, 0x010A},
        {"radio list",
         [](auto &b) {
             // The first option stands for 5, so value 6 is option 6 - 5 + 1 = 2. The u16 is the
             // list's size in bytes: one for the count, two each for "a" and "b", one for the
             // empty text, 6 in all.
             b.op(KindRadioList).u16(0).str("r").varint(5).u16(6).u8(3);
             b.str("a").str("b").u8(0);
         },
         6, "2", "2", true, 6},
        {"radio list above its options",
         [](auto &b) {
             // Option 4 of 3 is converted before it is refused: 5 + 4 - 1 = 8.
             b.op(KindRadioList).u16(0).str("r").varint(5).u16(6).u8(3);
             b.str("a").str("b").u8(0);
         },
         6, "2", "4", false, 8},
    };
    for (const auto &c : cases) {
        DescProgramBuilder b = onePage(c.record);
        b.bindings = {{0, BindArea, 0, 16}};
        // Low byte first, as the 16-bit binding without BindingMsbFirst reads it.
        Model m(b, {uint8_t(c.value), uint8_t(c.value >> 8)});
        ASSERT_TRUE(m.pages.PreparePage()) << c.what;
        ASSERT_EQ(m.pages.elementCount(), 1u) << c.what;
        ASSERT_TRUE(m.pages.EmitPage(false)) << c.what;
        EXPECT_STREQ(m.pages.states()[0].text, c.shown) << c.what;
        EXPECT_EQ(m.pages.states()[0].invalid, 0) << c.what;

        ElementState &state = m.pages.states()[0];
        state.SetText(c.posted);
        // Starts from a clean mark, so that an invalid element afterwards is the work of
        // ValidatePage.
        state.invalid = 0;
        // The result is true even when an element is refused; the refusal shows only in the
        // element's invalid field.
        ASSERT_TRUE(m.pages.ValidatePage()) << c.what;
        EXPECT_EQ(state.invalid == 0, c.postValid) << c.what;
        if (c.postedValue || c.postValid) {
            EXPECT_EQ(state.value, c.postedValue) << c.what;
        }
    }
}

TEST(ConfigElements, PagesWriteTheirRecords)
{
    DescProgramBuilder b = onePage([](auto &p) {
        p.op(KindSection).str("Sec");
        p.op(KindBreakGroup).str("G");
        p.number(KindNumber, 3, 0, "Low", 10, 20); // value 5: out of range
        p.op(KindGroupEnd);
        p.op(KindRadioRow).u16(1).str("Row").varint(0).u16(5).u8(2).str("x").str("y");
        p.op(KindSelect).u8(0).u16(1).str("Sel").varint(0).u16(6).u8(2).str("x").str("*y");
        p.op(KindCheckbox).u16(1).str("Box");
        p.op(KindScaledNumber).varint(2).str("mA").u8(0).u16(0).str("I").varint(0).varint(50);
    });
    // Binding 0 is the first byte, 5, and binding 1 the lowest bit of the second, 1. The scaled
    // number thus shows 5 * 2 = 10, and both option lists, which start at 0, select their second
    // option.
    b.bindings = {{0, BindArea, 0, 8}, {0, BindArea, 8, 1}};
    Model m(b, {5, 1});
    ASSERT_TRUE(m.pages.BuildPage()) << m.pages.lastError();
    const std::vector<std::string> lines = {
        "endsection",
        "section Sec",
        "breakgroup G",
        "error",
        "input v1 [Low] 5 w3",
        "endgroup",
        "radiorow v2 [Row] x|y #2",
        "select v3 [Sel] x|*y #2 rows2",
        "check v4 [Box] on",
        "unit mA",
        "input v5 [I] 10 w0",
    };
    EXPECT_EQ(m.writer.lines, lines);
    // An out-of-range value does not stop the page: it is marked, and the error line comes before
    // its input. States count input elements only, from 0, so the check box written as v4 is state
    // 3.
    EXPECT_EQ(m.pages.states()[0].invalid, 1);
    EXPECT_STREQ(m.pages.states()[3].text, "1");
}

TEST(ConfigElements, ReadOnlyPageSectionsAndTitles)
{
    DescProgramBuilder b;
    b.areas = {{0x01, 0, 0, 2}};
    b.bindings = {{0, BindArea, 0, 8}};
    std::size_t first = 0, second = 0;
    b.page(KindReadOnlyPage, "Info", first);
    b.number(KindNumber, 3, 0, "n", 0, 9);
    b.endPage(first);
    // Taken before the page record is added, since a page is identified by the position where its
    // record starts.
    const std::size_t secondPage = b.here();
    b.page(KindPage, "Other", second);
    b.number(KindNumber, 3, 0, "m", 0, 9);
    b.endPage(second);
    Model m(b, {7});
    ASSERT_TRUE(m.pages.BuildPage());
    EXPECT_EQ(m.writer.lines, (std::vector<std::string>{"readonly", "input v1 [n] 7 w3"}));

    std::vector<std::size_t> pages;
    EXPECT_TRUE(m.pages.ForEachPage([&](CDescPages &, unsigned &position, CCfgRecord &record) {
        pages.push_back(position);
        EXPECT_TRUE(record.IsPage());
        return true;
    }));
    EXPECT_EQ(pages, (std::vector<std::size_t>{b.codeStart(), secondPage}));
    EXPECT_EQ(m.pages.FindPage(secondPage), secondPage);
    // A position that is not the start of a page falls back to the first page.
    EXPECT_EQ(m.pages.FindPage(secondPage + 1), b.codeStart());

    m.pages.SetCurrentPage(secondPage);
    // The writer collects lines across pages, so those of the first page have to go before the
    // comparison.
    m.writer.lines.clear();
    m.writer.readOnly = true; // as after a read-only part: pages get a titled section
    ASSERT_TRUE(m.pages.BuildPage());
    EXPECT_EQ(m.writer.lines,
              (std::vector<std::string>{"endsection", "section Other", "input v1 [m] 7 w3"}));
}

TEST(ConfigElements, UnreadableValueWritesThePageWithoutElements)
{
    DescProgramBuilder b = onePage([](auto &p) {
        p.op(KindSection).str("S");
        p.number(KindNumber, 3, 0, "ok", 0, 9);
        p.number(KindNumber, 3, 1, "bad", 0, 9);
    });
    b.bindings = {{0, BindArea, 0, 8}, {0, BindNone, 0, 0}};
    Model m(b, {1});
    EXPECT_FALSE(m.pages.BuildPage());
    // The section and the readable number come before the bad one, yet neither is written: one
    // unreadable value fails the page before any output.
    EXPECT_TRUE(m.writer.lines.empty());
}

TEST(ConfigElements, GetterRoutinesAndTheirStatus)
{
    // Routine: PUSH value; STORE_LOCAL 1 sets the status, RETURN_VALUE 2 the value.
    for (const uint32_t status : {0u, 1u}) {
        DescProgramBuilder b = onePage([](auto &p) { p.number(KindNumber, 3, 0, "g", 0, 99); });
        b.bindings = {{0, BindRoutine, 0, 0}};
        b.op(0);
        // For a routine binding the offset locates code instead of bits. It can be set only now,
        // when the builder stands at the routine's first instruction.
        b.bindings[0].offset = b.routineOffset(b.here());
        // Locals: 1 the status slot, 2 the value (123 on the way in).
        b.op(Op::OpLoadLocal1 + 1).push(100).op(Op::OpSub).push(status).op(Op::OpStoreLocal1);
        b.op(Op::OpReturnValue).u8(2);
        Model m(b, {});
        EXPECT_EQ(m.pages.PreparePage(), status == 0) << m.pages.lastError();
        // The value arrives even when the status is nonzero and preparing the page fails.
        EXPECT_EQ(m.pages.states()[0].value, 23u);
        EXPECT_EQ(m.pages.values().error() & CValueStack::ErrorGetter,
                  status ? CValueStack::ErrorGetter : 0u);
    }
}

TEST(ConfigElements, CheckboxValidation)
{
    struct Case
    {
        const char *text;
        uint32_t value;
        bool valid;
    };
    // The first character sets the value and a second one makes the post invalid: "10" gives 1 and
    // "01" gives 0, both refused. With any other first character the value is left alone.
    const std::vector<Case> cases = {
        {"", 0, true},    {"0", 0, true},  {"1", 1, true},   {"10", 1, false},
        {"01", 0, false}, {"x", 7, false}, {"on", 7, false},
    };
    for (const auto &c : cases) {
        DescProgramBuilder b = onePage([](auto &p) { p.op(KindCheckbox).u16(0).str("c"); });
        b.bindings = {{0, BindArea, 0, 1}};
        Model m(b, {0});
        ASSERT_TRUE(m.pages.PreparePage());
        ElementState &state = m.pages.states()[0];
        // 7 is no check box value, so finding it afterwards proves that validation did not write
        // one.
        state.value = 7;
        state.invalid = 0;
        state.SetText(c.text);
        m.pages.ValidatePage();
        EXPECT_EQ(state.value, c.value) << c.text;
        EXPECT_EQ(state.invalid == 0, c.valid) << c.text;
    }
    // A check box missing from the post reads as 0 and is valid; a missing
    // value element stays invalid.
    DescProgramBuilder b = onePage([](auto &p) {
        p.op(KindCheckbox).u16(0).str("c");
        p.number(KindNumber, 3, 0, "n", 0, 9);
    });
    b.bindings = {{0, BindArea, 0, 1}};
    Model m(b, {1});
    ASSERT_TRUE(m.pages.PreparePage());
    // Stands for a post that carries none of the page's fields. The stored bit is 1, so the 0
    // expected below comes from validation.
    m.pages.ResetPostState();
    m.pages.ValidatePage();
    EXPECT_EQ(m.pages.states()[0].value, 0u);
    EXPECT_EQ(m.pages.states()[0].invalid, 0);
    EXPECT_EQ(m.pages.states()[1].invalid, 1);
}

TEST(ConfigElements, AtMost255InputElementsPerPage)
{
    for (const unsigned count : {255u, 256u}) {
        DescProgramBuilder b = onePage([count](auto &p) {
            for (unsigned i = 0; i < count; ++i)
                p.op(KindCheckbox).u16(0).str("");
        });
        b.bindings = {{0, BindArea, 0, 1}};
        Model m(b, {1});
        EXPECT_EQ(m.pages.PreparePage(), count == 255) << count;
        // The element over the limit fails the page but is not counted, so the count stays at 255.
        EXPECT_EQ(m.pages.elementCount(), 255u) << count;
    }
}

TEST(ConfigElements, ParseNumberTable)
{
    struct Case
    {
        const char *text;
        int length;
        unsigned base;
        unsigned used;
        uint32_t value;
    };
    // The result is the number of characters used, 0 meaning refused, also on overflow past 32
    // bits. Length 0 takes the whole text and allows a line end after it. A positive length
    // requires that many characters to be part of the number. A negative one is an upper limit at
    // which parsing may stop early: "12x" with -5 uses 2. There the 0x prefix is not recognised,
    // so "0x12" ends after its 0.
    const std::vector<Case> cases = {
        {"123", 0, 10, 3, 123},      {"0x1F", 0, 10, 4, 0x1F},
        {"0X1f", 0, 10, 4, 0x1F},    {"0x", 0, 16, 0, 0},
        {"", 0, 10, 0, 0},           {"12A", 0, 10, 0, 0},
        {"12A", 0, 16, 3, 0x12A},    {" 12", 0, 10, 0, 0},
        {"12\r\n", 0, 10, 2, 12},    {"4294967295", 0, 10, 10, 0xFFFFFFFF},
        {"4294967296", 0, 10, 0, 0}, {"FFFFFFFF", 0, 16, 8, 0xFFFFFFFF},
        {"100000000", 0, 16, 0, 0},  {"1234", 2, 10, 2, 12},
        {"12\n", 3, 10, 0, 0},       {"12x", 3, 10, 0, 0},
        {"0x12", 4, 10, 4, 0x12},    {"12x", -5, 10, 2, 12},
        {"12", -5, 10, 2, 12},       {"123456", -3, 10, 3, 123},
        {"0x12", -4, 10, 1, 0},
    };
    for (const auto &c : cases) {
        // A marker that no row expects, so a number reported as used but never stored is noticed.
        uint32_t value = 77;
        EXPECT_EQ(cfgnumber::ParseNumber(value, c.text, c.length, c.base), c.used)
            << c.text << " " << c.length;
        if (c.used) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    // Zero still takes one digit.
    EXPECT_EQ(cfgnumber::DigitCount(0, 16), 1u);
    EXPECT_EQ(cfgnumber::DigitCount(0xFF, 16), 2u);
    EXPECT_EQ(cfgnumber::DigitCount(0xFFFF, 16), 4u);
    EXPECT_EQ(cfgnumber::DigitCount(0xFFFFFFFF, 16), 8u);
    EXPECT_EQ(cfgnumber::DigitCount(1000, 10), 4u);
}

TEST(ConfigElements, OptionListsWithFewerTextsThanTheirCountGetEmptyOptions)
{
    // Counts of 3 with two texts: the third option is there, empty, and a
    // value selecting it selects it. The texts are read only inside the list.
    DescProgramBuilder b = onePage([](auto &p) {
        p.op(KindRadioRow).u16(0).str("Row").varint(1).u16(5).u8(3).str("x").str("y");
        p.op(KindSelect).u8(0).u16(0).str("Sel").varint(1).u16(5).u8(3).str("x").str("y");
        // A text whose length runs past the list ends the texts.
        p.op(KindRadioRow).u16(0).str("Cut").varint(1).u16(4).u8(3).str("x").u8(5);
    });
    b.bindings = {{0, BindArea, 0, 8}};
    // The lists start at 1, so value 3 selects the third option in each. The last list has 4
    // bytes: the count, two for "x" and a length of 5 with nothing behind it, which leaves options
    // two and three empty.
    Model m(b, {3});
    ASSERT_TRUE(m.pages.BuildPage()) << m.pages.lastError();
    const std::vector<std::string> lines = {
        "radiorow v1 [Row] x|y| #3",
        "select v2 [Sel] x|y| #3 rows3",
        "radiorow v3 [Cut] x|| #3",
    };
    EXPECT_EQ(m.writer.lines, lines);
}
