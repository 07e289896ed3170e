/*
 * Exercises the capture table without any window: building it from a list, counting reads per
 * reader, and storing the settings. A read passes through countTagInBox(), which finds the entry
 * by serial number, works out the reader from the status byte or the source address, raises the
 * counters and tells the listener. Counter 0 of an entry is the total and 1 to 4 belong to the
 * readers. The settings tests go through a real ini file.
 */
#include "modTagBoxes.h"
#include "CIniFile.h"

#include "TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <limits>

namespace {

struct Heard : TagReadListener
{
    std::vector<std::pair<QString, qint16>> reads;
    void tagGelesen(const QString &serial, qint16 readerNo) override
    {
        reads.emplace_back(serial, readerNo);
    }
};

class CaptureTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // E1 is listed twice on purpose, to show which entry a lookup finds. The window flag must
        // be set as well, since reads are dropped while it is false.
        m.buildTable({{"E1", "3", "Dock"}, {"E2", "", ""}, {"E1", "5", "dup"}});
        m.captureWindowOpen = true;
        m.setListener(&heard);
    }
    modTagBoxes m;
    Heard heard;
};

TEST_F(CaptureTableTest, TableBuiltFromListWithEntryZeroUnused)
{
    // List entry n is stored at index n, counted from 1, which leaves 0 free to mean "not found"
    // in findTagBoxIndex(). The duplicate E1 still takes up an entry of its own.
    ASSERT_EQ(m.tagCount(), 3);
    EXPECT_EQ(m.tagBoxTable[1].groupNo, 3);
    EXPECT_EQ(m.tagBoxTable[1].tagCaption, "Dock");
    EXPECT_EQ(m.tagBoxTable[2].groupNo, 0);
    EXPECT_EQ(m.findTagBoxIndex("E1"), 1); // the first entry wins
    EXPECT_EQ(m.findTagBoxIndex("e1"), 0); // exact compare
    EXPECT_EQ(m.findTagBoxIndex("E"), 0);
}

TEST(CaptureGroupText, NumericPrefixOrZero)
{
    EXPECT_EQ(modTagBoxes::groupNumber("7"), 7);
    EXPECT_EQ(modTagBoxes::groupNumber("12x"), 12);
    EXPECT_EQ(modTagBoxes::groupNumber("x"), 0);
    EXPECT_EQ(modTagBoxes::groupNumber(""), 0);
    // Too large a number is held at 32767, the largest qint16, instead of wrapping round.
    EXPECT_EQ(modTagBoxes::groupNumber("99999999"), 32767);
}

TEST_F(CaptureTableTest, ReaderNumberFromStatusByte)
{
    const struct
    {
        quint8 status;
        qint16 reader;
    } cases[] = {{0x08, 1}, {0x4A, 1}, {0x9C, 3}, {0x10, 2},
                 {0x20, 4}, {0x00, 0}, {0x28, 0}, {0x38, 0}};
    // The expected readers match bits 3 to 5 of the status: 0x9C >> 3 is 19, and 19 & 7 is 3. The
    // other bits do not matter, so 0x4A gives 1 just like 0x08. Values above 4, such as 5 from
    // 0x28, become reader 0.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        m.clearTagBoxCounts();
        heard.reads.clear();
        m.countTagInBox("E2", c.status, 0x21, "");
        const auto &counts = m.tagBoxTable[2].counts;
        // The total rises and the listener is told even when the reader is unknown; only the
        // per-reader counters stay at 0.
        EXPECT_EQ(counts[0], 1);
        for (int r = 1; r <= 4; ++r)
            EXPECT_EQ(counts[r], r == c.reader ? 1 : 0);
        ASSERT_EQ(heard.reads.size(), 1u);
        EXPECT_EQ(heard.reads[0].second, c.reader);
    }
}

TEST_F(CaptureTableTest, ReaderNumberFromAddressFirstMatchWins)
{
    m.settings.readerNoFromAddress = true;
    EXPECT_EQ(m.readerNumber(0x08, 0x22), 2);
    EXPECT_EQ(m.readerNumber(0x08, 0x30), 0);
    // Slots 2 and 3 now hold the same address, and the lower slot wins.
    m.settings.readerAddress[3] = 0x22;
    EXPECT_EQ(m.readerNumber(0x00, 0x22), 2);
    // Status 0x18 would mean reader 3, but in address mode it is not used as a fallback: 0x30
    // matches no slot, so only the total rises.
    m.countTagInBox("E1", 0x18, 0x30, "");
    EXPECT_EQ(m.tagBoxTable[1].counts[0], 1);
    EXPECT_EQ(m.tagBoxTable[1].counts[3], 0);
}

TEST_F(CaptureTableTest, NothingCountedWhileClosedOrUnlisted)
{
    // Three reads that must leave no trace: one while the window is closed, one that differs in
    // case and one that is not listed.
    m.captureWindowOpen = false;
    m.countTagInBox("E1", 0x08, 0, "");
    m.captureWindowOpen = true;
    m.countTagInBox("e1", 0x08, 0, "");
    m.countTagInBox("E9", 0x08, 0, "");
    EXPECT_EQ(m.tagBoxTable[1].counts[0], 0);
    EXPECT_TRUE(heard.reads.empty());
}

TEST_F(CaptureTableTest, LastTextAndClearKeepsIt)
{
    // The break goes in after each closing brace and the one at the very end is dropped. Clearing
    // resets the counters but leaves this text.
    m.countTagInBox("E1", 0x08, 0, "{a}{b}");
    EXPECT_EQ(m.tagBoxTable[1].lastText, "{a}\r\n{b}");
    m.clearTagBoxCounts();
    EXPECT_EQ(m.tagBoxTable[1].counts[0], 0);
    EXPECT_EQ(m.tagBoxTable[1].counts[1], 0);
    EXPECT_EQ(m.tagBoxTable[1].lastText, "{a}\r\n{b}");
}

TEST_F(CaptureTableTest, CountersSaturate)
{
    // The total starts at the limit and reader 1 one below it. The first read takes reader 1 to
    // the limit, the second must leave both there, as going past it would be signed overflow.
    m.tagBoxTable[1].counts[0] = std::numeric_limits<qint32>::max();
    m.tagBoxTable[1].counts[1] = std::numeric_limits<qint32>::max() - 1;
    m.countTagInBox("E1", 0x08, 0, "");
    m.countTagInBox("E1", 0x08, 0, "");
    EXPECT_EQ(m.tagBoxTable[1].counts[0], std::numeric_limits<qint32>::max());
    EXPECT_EQ(m.tagBoxTable[1].counts[1], std::numeric_limits<qint32>::max());
}

TEST(CaptureTileText, LineBreakAfterEveryBrace)
{
    EXPECT_EQ(modTagBoxes::formatTileText("{x}{y}"), "{x}\r\n{y}");
    EXPECT_EQ(modTagBoxes::formatTileText("plain"), "plain");
    EXPECT_EQ(modTagBoxes::formatTileText("plain\r\n"), "plain");
    EXPECT_EQ(modTagBoxes::formatTileText(""), "");
}

TEST(CaptureReaderLabel, HashOrAddress)
{
    modTagBoxes m;
    EXPECT_EQ(m.tagBoxReaderLabel(3), "#3");
    m.settings.readerNoFromAddress = true;
    // The label shows the low byte as two hex digits, so 10 becomes "0A" and 0x1F3 becomes "F3".
    // Index 0 has no reader address and stays "#0" in both modes.
    m.settings.readerAddress[3] = 10;
    EXPECT_EQ(m.tagBoxReaderLabel(3), "@0A");
    EXPECT_EQ(m.tagBoxReaderLabel(0), "#0");
    m.settings.readerAddress[1] = 0x1F3;
    EXPECT_EQ(m.tagBoxReaderLabel(1), "@F3");
}

class CaptureSettingsTest : public ::testing::Test
{
protected:
    void write(const QByteArray &body)
    {
        // Opening with WriteOnly truncates, so each call leaves just the section head and the
        // given body.
        path = testsupport::freshDir("capture_settings") + "/t.ini";
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[CaptureSettings]\r\n" + body);
    }
    QString path;
};

TEST_F(CaptureSettingsTest, ValuesOutOfRangeAreIgnoredNotClamped)
{
    // The limits are tried from both sides: Reader accepts 4 but not 7, Group accepts 9 but not
    // 10. A rejected value leaves the field as it was before load(), here the 17 set by hand.
    write("TagsPerRow=101\r\nHiLiteMode=3\r\nReader2=7\r\nGroup4=10\r\nReader1=4\r\nGroup3=9\r\n");
    CaptureSettings s;
    s.TagsPerRow = 17;
    s.load(CIniFile(path));
    EXPECT_EQ(s.TagsPerRow, 17);
    EXPECT_EQ(s.HiLiteMode, 2);
    EXPECT_EQ(s.Reader[2], 2);
    EXPECT_EQ(s.Group[4], 4);
    EXPECT_EQ(s.Reader[1], 4);
    EXPECT_EQ(s.Group[3], 9);
    write("TagsPerRow=0\r\n");
    s.load(CIniFile(path));
    EXPECT_EQ(s.TagsPerRow, 17);
    write("TagsPerRow=100\r\n");
    s.load(CIniFile(path));
    EXPECT_EQ(s.TagsPerRow, 100);
}

TEST_F(CaptureSettingsTest, SaveLoadRoundTripAndBoxFlags)
{
    write("");
    CIniFile ini(path);
    CaptureSettings s;
    s.TagsPerRow = 9;
    s.ColorX[4] = 0x123456;
    s.ShowGroup0AtTop[2] = true;
    s.TagListFile = "/x/l.txt";
    s.save(ini);
    CaptureSettings t;
    t.load(ini);
    EXPECT_EQ(t.TagsPerRow, 9);
    EXPECT_EQ(t.ColorX[4], 0x123456);
    EXPECT_TRUE(t.ShowGroup0AtTop[2]);
    EXPECT_EQ(t.TagListFile, "/x/l.txt");

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    // Index 2 maps to the key BoxC. A false flag is stored by removing the key, not by writing 0,
    // so with no key there must be nothing to write.
    CaptureSettings::saveBoxFlag(ini, 2, false); // absent key: file unchanged
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    f.close();
    CaptureSettings::saveBoxFlag(ini, 2, true);
    EXPECT_EQ(ini.GetString("CaptureSettings", "BoxC", ""), "1");
    EXPECT_TRUE(CaptureSettings::loadBoxFlag(ini, 2));
    CaptureSettings::saveBoxFlag(ini, 2, false);
    EXPECT_EQ(ini.GetString("CaptureSettings", "BoxC", "absent"), "absent");
}

} // namespace
