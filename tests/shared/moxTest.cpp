/*
 * Tests a set of free helpers: hex texts and key filtering, byte access, file name checks and
 * lists of recent entries. The list tests run on item models without any widget. They fill a model
 * with numbered entries, add one text and then look at the count and both ends of the list.
 */
#include "mox.h"
#include "CIniFile.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

// Collects the first column from top to bottom, so the order can be compared as one list.
QStringList texts(const QStandardItemModel &model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out.append(model.data(model.index(row, 0)).toString());
    return out;
}

// Entries are named "0" to count - 1 from top to bottom and carry their number as user data, so
// the last one is the oldest.
void fill(QStandardItemModel &model, int count)
{
    for (int i = 0; i < count; ++i) {
        // The model owns the item once it is appended, so nothing is deleted here.
        auto *item = new QStandardItem(QString::number(i));
        item->setData(i, Qt::UserRole);
        model.appendRow(item);
    }
}

void touch(const QString &path)
{
    QFile f(path);
    // Ends only this helper on failure; the calling test runs on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

} // namespace

TEST(mox, HexTexts)
{
    // Two digits are the least, not the most: 256 gives "100". Negative values show their 16-bit
    // pattern, so -1 is FFFF.
    const struct
    {
        qint16 value;
        const char *text;
    } cases[] = {{5, "05"}, {0, "00"}, {171, "AB"}, {256, "100"}, {-1, "FFFF"}, {-32768, "8000"}};
    for (const auto &c : cases)
        EXPECT_EQ(mox::hex2(c.value), c.text) << c.value;

    EXPECT_EQ(mox::hexFromBytes(QByteArray("\x01\xA0\xff", 3)), "01A0FF");
    EXPECT_EQ(mox::hexFromBytes(QByteArray()), "");
    EXPECT_EQ(mox::hexFromText(u"AB"), "4142");
    EXPECT_EQ(mox::hexFromText(u"\u20ac"), "80");

    EXPECT_FALSE(mox::isNotHex(u"1A:")); // ":" lies between "9" and "A"
    EXPECT_FALSE(mox::isNotHex(u":"));
    EXPECT_FALSE(mox::isNotHex(u""));
    EXPECT_TRUE(mox::isNotHex(u"1a")); // small letters lie above "F"
    EXPECT_TRUE(mox::isNotHex(u"G"));
    EXPECT_TRUE(mox::isNotHex(u"1 2"));
}

TEST(mox, HexKeyFilter)
{
    const struct
    {
        qint16 typed;
        // Zero means the key is swallowed. Small hex letters come back as capitals, and the
        // control keys 8, 13 and 27 pass unchanged.
        qint16 result;
    } cases[] = {{'0', '0'}, {'9', '9'}, {8, 8},   {13, 13}, {27, 27}, {'b', 'B'}, {'f', 'F'},
                 {'A', 'A'}, {'g', 0},   {'-', 0}, {' ', 0}, {':', 0}, {0xE9, 0}};
    for (const auto &c : cases) {
        // A copy is needed because the filter changes its argument in place.
        qint16 key = c.typed;
        mox::hexKeyFilter(key);
        EXPECT_EQ(key, c.result) << c.typed;
    }
}

TEST(mox, ByteAccessAndExtensions)
{
    const QByteArray three("\x11\x22\x33", 3);
    // Positions are counted from 1, so 3 is the last byte here, and 0 and 4 both lie outside and
    // read as zero.
    EXPECT_EQ(mox::byteAt(three, 1), 0x11);
    EXPECT_EQ(mox::byteAt(three, 3), 0x33);
    EXPECT_EQ(mox::byteAt(three, 4), 0);
    EXPECT_EQ(mox::byteAt(three, 0), 0);
    // The low byte comes first: FE and FF make FFFE, which is -2 as a signed 16-bit number.
    EXPECT_EQ(mox::bytesToInt16(0xFE, 0xFF), -2);
    EXPECT_EQ(mox::bytesToInt16(0x34, 0x12), 0x1234);

    EXPECT_EQ(mox::fileExtension(u"log.txt"), "txt");
    EXPECT_EQ(mox::fileExtension(u"a.tar.gz"), "gz");
    EXPECT_EQ(mox::fileExtension(u"noext"), "");
    // Only the last dot counts, even when it belongs to a folder name.
    EXPECT_EQ(mox::fileExtension(u"C:\\my.dir\\file"), "dir\\file");
}

TEST(mox, FileExistsFindsOrdinaryVisibleFiles)
{
    const QString dir = testsupport::freshDir(QStringLiteral("moxFileExists"));
    touch(dir + QStringLiteral("/sound.wav"));
    touch(dir + QStringLiteral("/.hidden"));
    QDir(dir).mkdir(QStringLiteral("folder"));

    EXPECT_TRUE(mox::fileExists(dir + QStringLiteral("/sound.wav")));
    EXPECT_TRUE(mox::fileExists(dir + QStringLiteral("\\sound.wav")));
    // Patterns ignore upper and lower case, so this finds sound.wav.
    EXPECT_TRUE(mox::fileExists(dir + QStringLiteral("/*.WAV")));
    EXPECT_TRUE(mox::fileExists(dir + QStringLiteral("/sou?d.wav")));
    EXPECT_FALSE(mox::fileExists(dir + QStringLiteral("/*.txt")));
    EXPECT_FALSE(mox::fileExists(dir + QStringLiteral("/.hidden")));
    EXPECT_FALSE(mox::fileExists(dir + QStringLiteral("/folder")));
    // The pattern matches the folder alone, and folders do not count as files.
    EXPECT_FALSE(mox::fileExists(dir + QStringLiteral("/fold*")));
    EXPECT_FALSE(mox::fileExists(dir + QStringLiteral("/missing.wav")));
    EXPECT_FALSE(mox::fileExists(QString()));
}

TEST(mox, RecentListMovesKnownTextsToTheTop)
{
    QStandardItemModel list;
    // The result tells whether the text was already in the list, not whether adding it worked.
    EXPECT_FALSE(mox::addRecentToList(&list, "A", 1));
    EXPECT_FALSE(mox::addRecentToList(&list, "B", 2));
    EXPECT_TRUE(mox::addRecentToList(&list, "A", 3));
    EXPECT_FALSE(mox::addRecentToList(&list, "a", 4)); // exact comparison
    EXPECT_EQ(texts(list), QStringList({"a", "A", "B"}));
    // "A" was added with 1 and again with 3; moving it up also takes over the new data.
    EXPECT_EQ(list.data(list.index(1, 0), Qt::UserRole).toInt(), 3);

    // A full list stays at 101 entries.
    QStandardItemModel full;
    // The entries run from "0" to "100". Adding a new one drops "100", which leaves "99" at the
    // end.
    fill(full, 101);
    EXPECT_FALSE(mox::addRecentToList(&full, "new", 0));
    EXPECT_EQ(full.rowCount(), 101);
    EXPECT_EQ(texts(full).first(), "new");
    EXPECT_EQ(texts(full).last(), "99");

    // The oldest entry of a full list is still known: it moves to the top
    // and nothing is dropped.
    QStandardItemModel oldest;
    fill(oldest, 101);
    // Looking for the text has to come before dropping the oldest entry, or "100" would be taken
    // for new.
    EXPECT_TRUE(mox::addRecentToList(&oldest, "100", 7));
    EXPECT_EQ(oldest.rowCount(), 101);
    EXPECT_EQ(texts(oldest).first(), "100");
    EXPECT_EQ(texts(oldest).last(), "99");
}

TEST(mox, RecentComboKeepsAtMostMaximumPlusOne)
{
    QStandardItemModel combo;
    // Eleven entries are already the most for a maximum of 10, so the new text pushes out "10".
    fill(combo, 11);
    mox::addRecentToCombo(&combo, "new", 10);
    EXPECT_EQ(combo.rowCount(), 11);
    EXPECT_EQ(texts(combo).first(), "new");
    EXPECT_EQ(texts(combo).last(), "9");
    // Unlike the list, the combo form stores no user data with a new entry.
    EXPECT_FALSE(combo.data(combo.index(0, 0), Qt::UserRole).isValid());

    // A known text moves up and nothing is dropped (the oldest entry was once
    // lost for nothing here).
    mox::addRecentToCombo(&combo, "5", 10);
    EXPECT_EQ(texts(combo), QStringList({"5", "new", "0", "1", "2", "3", "4", "6", "7", "8", "9"}));
    mox::addRecentToCombo(&combo, "9", 10); // the oldest, still known
    EXPECT_EQ(combo.rowCount(), 11);
    EXPECT_EQ(texts(combo).first(), "9");
    // "9" has moved from the end to the top, so "8" is now the oldest and is the next to go.
    EXPECT_EQ(texts(combo).last(), "8");
    mox::addRecentToCombo(&combo, "newer", 10); // new: the oldest goes
    EXPECT_EQ(combo.rowCount(), 11);
    EXPECT_EQ(texts(combo).last(), "7");
}
