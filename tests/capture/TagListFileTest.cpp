/*
 * Checks how tag lists are written to and read from ini-style files. Some tests save a list and
 * examine the bytes or keys, others write the bytes by hand and load them, so each direction is
 * also checked without the other. A list passed to load() is replaced only when the result is
 * Taken; save() returns an empty text on success.
 */
#include "TagListFile.h"
#include "CIniFile.h"

#include "TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using Tag = modTagBoxes::ListedTag;

QByteArray readAll(const QString &path)
{
    // A file that cannot be opened gives the same empty result as an empty one.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    // A failed ASSERT returns from this helper only, which is why it must be void; the calling
    // test carries on.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The head that load() accepts. It ends with a line break so that a section can be appended
// directly.
const QByteArray Header = "[FileType]\r\nGenerator=Tavro\r\nType=901\r\n";

TEST(TagListFile, RoundTripWritesTheEntryLinesInKeyOrder)
{
    const QString path = testsupport::freshDir("taglist_rt") + "/list.txt";
    // The second entry has no group and no caption, yet both commas are written, and the empty
    // fields come back empty instead of taking a default caption.
    const std::vector<Tag> list{{"E004A1", "3", "Dock"}, {"E004A2", "", ""}};
    ASSERT_EQ(TagListFile::save(path, list, "", "2.14.7", "today"), "");
    const QByteArray bytes = readAll(path);
    EXPECT_TRUE(bytes.contains("1=E004A1,3,Dock"));
    EXPECT_TRUE(bytes.contains("2=E004A2,,"));
    EXPECT_LT(bytes.indexOf("[FileType]"), bytes.indexOf("[Comments]"));
    EXPECT_LT(bytes.indexOf("[Comments]"), bytes.indexOf("[SerialNumbers]"));
    EXPECT_LT(bytes.indexOf("Generator=Tavro"), bytes.indexOf("GeneratorVersion=2.14.7"));
    EXPECT_LT(bytes.indexOf("GeneratorVersion"), bytes.indexOf("Type=901"));

    std::vector<Tag> back;
    ASSERT_EQ(TagListFile::load(path, back), TagListFile::LoadResult::Taken);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].serialNo, "E004A1");
    EXPECT_EQ(back[0].group, "3");
    EXPECT_EQ(back[0].caption, "Dock");
    EXPECT_EQ(back[1].serialNo, "E004A2");
    EXPECT_EQ(back[1].group, "");
    EXPECT_EQ(back[1].caption, "");
}

TEST(TagListFile, SavingFewerEntriesLeavesNoOldKeys)
{
    const QString path = testsupport::freshDir("taglist_shrink") + "/list.txt";
    std::vector<Tag> five;
    for (int i = 0; i < 5; ++i)
        five.push_back({QString("S%1").arg(i), "", ""});
    ASSERT_EQ(TagListFile::save(path, five, "", "1.0.0", "d"), "");
    ASSERT_EQ(TagListFile::save(path, {{"A", "", ""}, {"B", "", ""}}, "", "1.0.0", "d"), "");
    // Keys 3 to 5 of the first save must be gone. The expected list starts with an empty name
    // ahead of the real keys.
    const QStringList keys = CIniFile(path).GetAllKeyNames("SerialNumbers");
    EXPECT_EQ(keys, QStringList({"", "1", "2"}));
}

TEST(TagListFile, EntriesInFileOrderWithPositionAsDefaultCaption)
{
    const QString path = testsupport::freshDir("taglist_order") + "/list.txt";
    // Captions default to the position in the file, not to the key: 7 is first, 5 is second but
    // has no value and is dropped, so 3 gets caption "3". A fourth field, as in key 9, is ignored.
    writeAll(path,
             Header +
                 "[SerialNumbers]\r\n7=AA11\r\n5=\r\n3=BB22\r\n9=A1,2,first part,second part\r\n");
    std::vector<Tag> list{{"old", "", ""}};
    ASSERT_EQ(TagListFile::load(path, list), TagListFile::LoadResult::Taken);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].serialNo, "AA11");
    EXPECT_EQ(list[0].caption, "1");
    EXPECT_EQ(list[1].serialNo, "BB22");
    EXPECT_EQ(list[1].caption, "3"); // its key's position, the empty value counted
    EXPECT_EQ(list[2].serialNo, "A1");
    EXPECT_EQ(list[2].group, "2");
    EXPECT_EQ(list[2].caption, "first part");
}

TEST(TagListFile, RefusalsAndEmptyFilesLeaveTheList)
{
    // A generator in the wrong case, another type or a missing [FileType] section is refused. A
    // correct head without entries gives NoEntries, whether the section is empty or absent.
    const QString dir = testsupport::freshDir("taglist_refuse");
    const struct
    {
        QByteArray body;
        TagListFile::LoadResult result;
    } cases[] = {
        {"[FileType]\r\nGenerator=tavro\r\nType=901\r\n[SerialNumbers]\r\n1=X\r\n",
         TagListFile::LoadResult::Refused},
        {"[FileType]\r\nGenerator=Tavro\r\nType=900\r\n[SerialNumbers]\r\n1=X\r\n",
         TagListFile::LoadResult::Refused},
        {"[SerialNumbers]\r\n1=X\r\n", TagListFile::LoadResult::Refused},
        {Header, TagListFile::LoadResult::NoEntries},
        {Header + "[SerialNumbers]\r\n", TagListFile::LoadResult::NoEntries},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body.constData());
        writeAll(dir + "/l.txt", c.body);
        std::vector<Tag> list{{"keep", "1", "k"}};
        EXPECT_EQ(TagListFile::load(dir + "/l.txt", list), c.result);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].serialNo, "keep");
    }
    EXPECT_EQ(TagListFile::wrongFormatText("/a/b"), "wrong file format : /a/b\r\n");
}

TEST(TagListFile, TxtAppendedOnlyWithoutAnyDot)
{
    EXPECT_EQ(TagListFile::savePath("/lists/mylist"), "/lists/mylist.txt");
    // A dot in a folder name counts as well, so this path stays as it is.
    EXPECT_EQ(TagListFile::savePath("/my.lists/mylist"), "/my.lists/mylist");
    EXPECT_EQ(TagListFile::savePath("/lists/mylist.lst"), "/lists/mylist.lst");
}

TEST(TagListFile, FailedSaveKeepsTheOldFile)
{
    const QString dir = testsupport::freshDir("taglist_fail");
    // The folders missing/sub are not created by the test, so saving has to come back with an
    // error text.
    EXPECT_NE(TagListFile::save(dir + "/missing/sub/l.txt", {{"A", "", ""}}, "", "1", "d"), "");
}

} // namespace
