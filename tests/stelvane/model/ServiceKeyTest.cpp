// The service key: TEA against its published reference vector, key folding,
// the entry test, the levels the built-in entries open and the settings that
// replace them.

#include "CDescPages.h"
#include "CServiceKey.h"
#include "DescProgramBuilder.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

// Gives the default key base with the listed bytes XORed in, as (position, value) pairs. Expected
// keys are written this way so that a test names only the characters folded in, not the base
// itself.
std::array<uint8_t, 16> baseWith(std::initializer_list<std::pair<int, uint8_t>> xors)
{
    std::array<uint8_t, 16> key = ServiceModeSettings{}.keyBase;
    for (const auto &[at, value] : xors)
        key[std::size_t(at)] ^= value;
    return key;
}

} // namespace

TEST(ServiceKey, TeaReferenceVector)
{
    // TEA with an all-zero key on an all-zero block gives 41EA3A0A 94BAA940
    // (the cipher's published test vector, words little-endian).
    ServiceModeSettings zero;
    zero.keyBase.fill(0);
    CServiceKey key(zero);
    key.Reset({});
    uint8_t block[8] = {};
    key.Encipher(block);
    // The low byte of each word comes first: 41EA3A0A is stored as 0A 3A EA 41.
    const uint8_t expected[8] = {0x0A, 0x3A, 0xEA, 0x41, 0x40, 0xA9, 0xBA, 0x94};
    EXPECT_TRUE(std::equal(block, block + 8, expected));
}

TEST(ServiceKey, KeyFolding)
{
    // A new key holds zeros, not the key base; the base comes in with BuildKey or Reset.
    CServiceKey key;
    EXPECT_EQ(key.bytes(), (std::array<uint8_t, 16>{}));
    key.BuildKey("", "");
    EXPECT_EQ(key.bytes(), baseWith({{0, ':'}}));
    key.BuildKey("ab", "xy");
    // Selector, separator and password fold in as one run of characters: "ab" takes bytes 0 and 1,
    // ':' byte 2 and "xy" bytes 3 and 4.
    EXPECT_EQ(key.bytes(), baseWith({{0, 'a'}, {1, 'b'}, {2, ':'}, {3, 'x'}, {4, 'y'}}));
    // A 17th selector character folds into byte 0 again.
    key.BuildKey("0123456789abcdefZ", "");
    auto expected = ServiceModeSettings{}.keyBase;
    const std::string selector = "0123456789abcdefZ";
    for (std::size_t i = 0; i < selector.size(); ++i)
        expected[i % 16] ^= uint8_t(selector[i]);
    // The selector used positions 0 to 16, so the separator is at position 17, and 17 % 16 is byte
    // 1.
    expected[1] ^= ':';
    EXPECT_EQ(key.bytes(), expected);
    // Reset folds in the selector alone, without a separator, and returns the number of characters
    // taken. Byte 3 of the word below therefore still has the base's own 'l'.
    EXPECT_EQ(key.Reset("abc"), 3u);
    EXPECT_EQ(key.word(0),
              uint32_t(('S' ^ 'a') | ('t' ^ 'b') << 8 | ('e' ^ 'c') << 16 | 'l' << 24));
    key.Clear();
    EXPECT_EQ(key.bytes(), (std::array<uint8_t, 16>{}));
}

TEST(ServiceKey, BuiltInEntriesOpenTheirLevels)
{
    CServiceKey key;
    for (int level = 1; level <= 5; ++level) {
        key.BuildKey("service", "kelvo-" + std::to_string(level));
        EXPECT_EQ(key.TestBuiltInEntries(), level);
    }
    key.BuildKey("service", "wrong");
    EXPECT_EQ(key.TestBuiltInEntries(), 0);
    // The selector is case-sensitive: 'S' for 's' changes one bit of key byte 0, and no entry
    // opens.
    key.BuildKey("Service", "kelvo-1");
    EXPECT_EQ(key.TestBuiltInEntries(), 0);

    // An entry whose enciphered form differs after its first byte grants 0.
    key.BuildKey("service", "kelvo-3");
    auto entry = ServiceModeSettings{}.entries[2];
    EXPECT_EQ(key.TestEntry(entry.data()), 3);
    // The entry is a local copy, so the changed bit does not reach the built-in settings. The key
    // is the same as in the check before; only the entry differs.
    entry[5] ^= 0x01;
    EXPECT_EQ(key.TestEntry(entry.data()), 0);
}

TEST(ServiceKey, ApplyingAKeyResetsTheLevel)
{
    CDescPages model;
    model.SetServiceKey("service", "kelvo-4");
    EXPECT_EQ(model.serviceLevel, 4);
    EXPECT_EQ(model.serviceSelector(), "service");
    // A key that opens nothing must take the level back to 0, not leave the 4 granted before.
    model.SetServiceKey("service", "nothing");
    EXPECT_EQ(model.serviceLevel, 0);
}

TEST(ServiceKey, SettingsReplaceTheBuiltInValues)
{
    // The arguments are key base, separator, entries and check constant. An empty text keeps the
    // built-in value, as the entries show here, and blanks between the bytes are accepted.
    const auto settings = ServiceModeSettings::fromHexTexts("00112233445566778899AABBCCDDEEFF",
                                                            "2D", "", "00 01 02 03 04 05 06 07");
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(settings->keyBase[15], 0xFF);
    EXPECT_EQ(settings->separator, 0x2D);
    EXPECT_EQ(settings->entries, ServiceModeSettings{}.entries);
    EXPECT_EQ(settings->checkConstant[7], 0x07);
    // With another key base the default passwords open nothing.
    CServiceKey key(*settings);
    key.BuildKey("service", "kelvo-1");
    EXPECT_EQ(key.TestBuiltInEntries(), 0);

    // One bad text is enough to refuse the whole set: a key base of 2 bytes instead of 16, a
    // character that is not a hex digit, and a check constant of eight equal bytes.
    EXPECT_FALSE(ServiceModeSettings::fromHexTexts("0011", "", "", "").has_value());
    EXPECT_FALSE(ServiceModeSettings::fromHexTexts("", "3G", "", "").has_value());
    EXPECT_FALSE(ServiceModeSettings::fromHexTexts("", "", "", "0101010101010101").has_value());
    EXPECT_TRUE(ServiceModeSettings::fromHexTexts("", "", "", "").has_value());
}

TEST(ServiceKey, ProgramEntriesSetTheLevel)
{
    // An entry a program brings for selector "svc" and password "x": level 7.
    const uint8_t entry[8] = {0xA8, 0x40, 0x35, 0x67, 0xBE, 0x75, 0x09, 0xBD};
    DescProgramBuilder builder;
    // The operand is the number of eight-byte entries that follow. The first one, 00 11 up to 77,
    // opens nothing, so level 7 for "x" shows that the test goes on to the second.
    builder.op(CDescInterpreter::OpTestServiceEntries).u8(2);
    for (int i = 0; i < 8; ++i)
        builder.u8(uint8_t(0x11 * i));
    for (const uint8_t b : entry)
        builder.u8(b);
    builder.op(0);
    const auto bytes = builder.build();
    CCfgBlock block;
    block.SetData(bytes.data(), bytes.size());
    for (const auto &[password, level] : {std::pair<std::string, int>{"x", 7}, {"y", 0}}) {
        CDescPages model;
        ASSERT_TRUE(model.SelectProgram(&block));
        model.SetServiceKey("svc", password);
        // Neither expected result is 3. With "y" the program itself must set 0; without this line
        // the 0 could be left over from SetServiceKey.
        model.serviceLevel = 3;
        model.Seek(builder.codeStart());
        EXPECT_EQ(model.RunProgram(), CDescInterpreter::ResultEnd);
        EXPECT_EQ(model.serviceLevel, level) << password;
    }
}
