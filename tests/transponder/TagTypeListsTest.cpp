/*
 * Checks the tag type, block number and block count lists offered for a reader, and how one
 * settings record travels to and from an INI file. The list tests are table driven: each row names
 * a reader family and a flag, and the expected texts and codes are compared in order, so moving an
 * entry counts as a change. The settings tests work on an INI file in a temporary directory made
 * for each test. They write through the save function or the INI object, load through the public
 * functions, and then look at the record, the returned list of rejected keys or the raw file text.
 */
#include "TagTypeLists.h"
#include "TagOpSettings.h"

#include "CIniFile.h"
#include "ReaderTexts.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using mox::ListEntry;
using mox::ReaderFamily;
using transponder::TagOpSettings;
using transponder::TagOpSettingsSet;

namespace {

// Keeps the order of the list, so a comparison with the result checks the position of every entry
// as well as its text.
QStringList texts(const QList<ListEntry> &list)
{
    QStringList out;
    for (const auto &e : list)
        out.append(e.text);
    return out;
}

QList<int> codes(const QList<ListEntry> &list)
{
    QList<int> out;
    for (const auto &e : list)
        out.append(e.itemData);
    return out;
}

// One row of the table. The expected texts and codes are parallel lists: entry i of one belongs to
// entry i of the other.
struct TagListCase
{
    // Becomes the suffix of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores, as GoogleTest demands.
    const char *name;
    ReaderFamily family;
    // Shortens the list only for some families: 0x2036 drops from four entries to two, while the
    // HF and UHF rows expect the same list either way.
    bool restricted;
    QStringList texts;
    QList<int> codes;
};

class TagTypeListTest : public testing::TestWithParam<TagListCase>
{};

TEST_P(TagTypeListTest, OffersTheFamilysTypes)
{
    const auto &c = GetParam();
    const auto list = mox::tagTypeList(c.family, c.restricted);
    EXPECT_EQ(texts(list), c.texts);
    EXPECT_EQ(codes(list), c.codes);
}

const QStringList hfTexts{"all", "ICODE", "LRI", "TAGIT", "SLI", "INFINEON", "EM", "HFI"};
const QList<int> hfCodes{0, 1, 2, 3, 4, 5, 6, 7};
// The UHF codes are not in rising order, so an entry's position says nothing about its code: the
// third text, "EPC class 1 GEN 2", has code 16.
const QStringList uhfTexts{
    "all",    "ISO 18000-6 B",  "EPC class 1 GEN 2", "EPC class 1 GEN 1",
    "EM4x22", "UCODE EPC 1.19", "TAGIDU/ATA5590",    "TAGIDU/ATA5590 with UID"};
const QList<int> uhfCodes{0, 10, 16, 11, 9, 14, 13, 18};

// The 0x203C rows show all three family members at work. The second picks the types: 3 gives
// EM4002 alone, which the restricted list drops, leaving it empty; 0, 1 and 2 give the H64 types.
// The third picks the numbering: EM4002 is code 2 with true and 77 with false.
INSTANTIATE_TEST_SUITE_P(
    Families, TagTypeListTest,
    testing::Values(
        TagListCase{"hf", {0x2010, 0, false}, false, hfTexts, hfCodes},
        TagListCase{"hfRestricted", {0x2010, 0, false}, true, hfTexts, hfCodes},
        TagListCase{"desktop2025",
                    {0x2025, 0, false},
                    true,
                    hfTexts + QStringList{"MIFARE"},
                    hfCodes + QList<int>{20}},
        TagListCase{"desktop2020",
                    {0x2020, 0, false},
                    false,
                    hfTexts + QStringList{"MIFARE"},
                    hfCodes + QList<int>{20}},
        TagListCase{"uhf", {0x2063, 0, false}, false, uhfTexts, uhfCodes},
        TagListCase{"uhfRestricted", {0x21F3, 0, false}, true, uhfTexts, uhfCodes},
        TagListCase{
            "lfRead", {0x2036, 0, false}, false, {"all", "H64", "EM4002", "H64 FSF"}, {0, 1, 2, 3}},
        TagListCase{"lfWrite", {0x2036, 0, false}, true, {"all", "H64"}, {0, 1}},
        TagListCase{"variantOldEm", {0x203C, 3, true}, false, {"EM4002"}, {2}},
        TagListCase{"variantOldEmRestricted", {0x203C, 3, true}, true, {}, {}},
        TagListCase{"variantOld", {0x203C, 1, true}, false, {"H64", "H64 FSF"}, {1, 3}},
        TagListCase{"variantOldRestricted", {0x203C, 0, true}, true, {"H64"}, {1}},
        TagListCase{"variantEm", {0x203C, 3, false}, false, {"EM4002"}, {77}},
        TagListCase{"variantEmRestricted", {0x203C, 3, false}, true, {}, {}},
        TagListCase{"variant", {0x203C, 2, false}, false, {"H64", "H64 FSF"}, {72, 70}},
        TagListCase{"variantRestricted", {0x203C, 1, false}, true, {"H64"}, {72}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TagTypeNames, LetterCodesNameTypesOnlyOnTheVariantFamily)
{
    EXPECT_EQ(mox::tagTypeName(77, 0x203C), "EM4002");
    EXPECT_EQ(mox::tagTypeName(77, 0x2010), "");
    EXPECT_EQ(mox::tagTypeName(20, 0x2025), "Mifare");
}

// The first argument is the number of entries, the second the wanted index. With three entries,
// index 3 is already past the end and falls back to 0; an empty list has nothing to select and
// gives -1.
TEST(ChooseIndex, BeyondTheEndSelectsTheFirstEntry)
{
    EXPECT_EQ(mox::chooseIndex(3, 5), 0);
    EXPECT_EQ(mox::chooseIndex(3, 3), 0);
    EXPECT_EQ(mox::chooseIndex(3, 2), 2);
    EXPECT_EQ(mox::chooseIndex(0, 0), -1);
}

TEST(BlockLists, NumbersRunFrom0To255ExceptOnLfReaders)
{
    const auto hf = mox::blockNumberList(0x2010);
    // Stops the test on a wrong size, because the lines below index into the list.
    ASSERT_EQ(hf.size(), 256);
    EXPECT_EQ(hf.front().text, "0");
    EXPECT_EQ(hf[200].text, "200");
    EXPECT_EQ(texts(mox::blockNumberList(0x2036)), QStringList{"1"});
    EXPECT_EQ(texts(mox::blockNumberList(0x203C)), QStringList{"1"});
}

TEST(BlockLists, CountListFollowsMaxNumBlocks)
{
    struct Case
    {
        qint32 deviceType;
        qint32 setting;
        int size;
    };
    // A setting of 0 stands for 9 entries, anything above 255 is held at 255, and -1 gives an
    // empty list. 65536 + 5 gives 5, so only the low 16 bits count. Readers 0x2036 and 0x203C get
    // one entry whatever the setting.
    const Case cases[] = {{0x2010, 0, 9},   {0x2010, 300, 255}, {0x2010, 255, 255},
                          {0x2010, 12, 12}, {0x2010, -1, 0},    {0x2036, 300, 1},
                          {0x2036, 0, 1},   {0x203C, 40, 1},    {0x2010, 65536 + 5, 5}};
    for (const auto &c : cases) {
        const auto list = mox::blockCountList(c.deviceType, c.setting);
        EXPECT_EQ(list.size(), c.size) << c.deviceType << " " << c.setting;
        if (!list.isEmpty()) {
            EXPECT_EQ(list.front().text, "1");
            EXPECT_EQ(list.back().text, QString::number(c.size));
        }
    }
}

class TagOpSettingsTest : public testing::Test
{
protected:
    // Must stay declared before m_ini, whose initialiser uses the directory's path. The directory
    // and the file in it are removed when the test ends.
    QTemporaryDir m_dir;
    CIniFile m_ini{m_dir.path() + "/tavro.ini"};
};

// The record is filled with other values first, so the defaults seen afterwards come from the
// load. dataText is not a stored field and passes through untouched.
TEST_F(TagOpSettingsTest, AbsentSectionLoadsDefaults)
{
    TagOpSettings record;
    record.TagType = 5;
    record.BlockSize = 1;
    record.dataText = "keep";
    EXPECT_FALSE(mox::loadTagOpSettings(m_ini, "ReadSettings", record));
    EXPECT_EQ(record.TagType, 0);
    EXPECT_EQ(record.BlockNumber, 0);
    EXPECT_EQ(record.BlockCount, 0);
    EXPECT_EQ(record.BlockSize, 8);
    EXPECT_EQ(record.AutoFillDataBlocks, 2);
    EXPECT_EQ(record.dataText, "keep");
}

TEST_F(TagOpSettingsTest, SaveThenLoadRoundTripsTheStoredFieldsOnly)
{
    TagOpSettings saved;
    saved.TagType = -1;
    saved.BlockNumber = 200;
    saved.BlockCount = 7;
    saved.BlockSize = 5;
    saved.AutoFillDataBlocks = 0;
    saved.serialIndex = 3;
    saved.dataText = "1122";
    mox::saveTagOpSettings(m_ini, "WriteSettings", saved);

    TagOpSettings loaded;
    // The result is false after a good load too, just as for an absent section, so it does not
    // tell whether the section was there.
    EXPECT_FALSE(mox::loadTagOpSettings(m_ini, "WriteSettings", loaded));
    EXPECT_EQ(loaded.TagType, -1);
    EXPECT_EQ(loaded.BlockNumber, 200);
    EXPECT_EQ(loaded.BlockCount, 7);
    EXPECT_EQ(loaded.BlockSize, 5);
    EXPECT_EQ(loaded.AutoFillDataBlocks, 0);
    EXPECT_EQ(loaded.serialIndex, 0);
    EXPECT_EQ(loaded.dataText, "");

    // Loading does not depend on the order of the keys, so their order is checked in the file's
    // text.
    QFile file(m_ini.resolvedPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(file.readAll());
    EXPECT_LT(text.indexOf("AutoFillDataBlocks"), text.indexOf("BlockSize"));
    EXPECT_LT(text.indexOf("BlockSize"), text.indexOf("BlockNumber"));
    EXPECT_LT(text.indexOf("BlockCount"), text.indexOf("TagType"));
}

// 70000 is above 32767, the largest signed 16-bit value. TagType therefore ends up at its default
// 0 and is reported as "section/key", while BlockNumber in the same section still loads.
TEST_F(TagOpSettingsTest, ValueBeyond16BitsIsRejectedAndReported)
{
    m_ini.WriteNumber("AfiSettings", "TagType", 70000);
    m_ini.WriteNumber("AfiSettings", "BlockNumber", 4);
    TagOpSettingsSet set;
    const auto rejected = mox::loadAllTagOpSettings(m_ini, set);
    EXPECT_EQ(rejected, QStringList{"AfiSettings/TagType"});
    EXPECT_EQ(set.afiSettings.TagType, 0);
    EXPECT_EQ(set.afiSettings.BlockNumber, 4);
}

} // namespace
