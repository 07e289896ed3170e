// The data window's list: duplicate counting, the limit with and without
// clearing, the polling prefix, the read counter and the caption.

#include "CIniFile.h"
#include "CSender.h"
#include "TavroViews.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The services read polling and source at each call, so a test can change them between two reads.
// What the output hands to the boxes and lists is noted as text.
struct DataRig
{
    DataRig()
    {
        SerialNumberOutput::Services s;
        s.busPollingRunning = [this] { return polling; };
        s.rxSource = [this] { return source; };
        s.rxStatusByte = [] { return 0x80; };
        s.deviceType = [] { return 0x2026; };
        s.countTagInBox = [this](const QString &serial, int status, int src, const QString &sfx) {
            boxes << QStringLiteral("%1 %2 %3 %4").arg(serial).arg(status).arg(src).arg(sfx);
        };
        s.addSerialNumber = [this](const QString &serial, int type) {
            lists << QStringLiteral("%1 %2").arg(serial).arg(type);
        };
        v.serialOutput.setServices(s);
    }

    QStringList lines() const
    {
        QStringList out;
        for (int i = 0; i < v.data.count(); ++i)
            out << v.data.lineText(i);
        return out;
    }

    CIniFile ini{testsupport::scratchDir() + QStringLiteral("/data.ini")};
    CSender broadcaster;
    TavroViews v{ini, broadcaster, testsupport::scratchDir()};
    bool polling = false;
    int source = 0x21;
    QStringList boxes;
    QStringList lists;
};

// Each read raises the line's count and the read counter and calls the list service, but adds no
// second line. The count text is lines / reads, here 1 / 3, while the caption shows lines alone.
TEST(DataWindow, ThreeReadsOfOneSerialGiveOneCountedLine)
{
    DataRig r;
    r.v.bigCounter.showNumReads = true;
    for (int i = 0; i < 3; ++i)
        r.v.serialOutput.showSerialNumber(4, QStringLiteral("E004010203040506"), QString());
    EXPECT_EQ(r.lines(), QStringList{"E004010203040506 [ICODE SLI] (3)"});
    EXPECT_EQ(r.v.data.lineCount(0), 3);
    EXPECT_EQ(r.v.bigCounter.readCounter, 3);
    EXPECT_EQ(r.v.data.countText(), "1 / 3");
    EXPECT_EQ(r.v.data.caption(), "Transponder data [1]");
    EXPECT_EQ(r.v.serialOutput.lastSerialNumber, "E004010203040506");
    // Status 0x80 and source 0x21 in decimal; the empty suffix leaves the blank at the end.
    EXPECT_EQ(r.boxes.last(), "E004010203040506 128 33 ");
    EXPECT_EQ(r.lists.size(), 3);
}

// The suffix takes no part in the comparison: the second read finds the line, rewrites it with the
// suffix after the family and raises the count to 2.
TEST(DataWindow, AFailedReadRewritesTheLineWithItsSuffix)
{
    DataRig r;
    r.v.serialOutput.showSerialNumber(4, QStringLiteral("E004"), QString());
    r.v.serialOutput.showSerialNumber(4, QStringLiteral("E004"), QStringLiteral("[*read failed]"));
    EXPECT_EQ(r.lines(), QStringList{"E004 [ICODE SLI][*read failed] (2)"});
}

// The prefix, the reader's address as two hex digits, belongs to the compared text, so one serial
// seen by readers 0x21 and 0x05 gives two lines.
TEST(DataWindow, PollingPrefixSeparatesReaders)
{
    DataRig r;
    r.polling = true;
    r.v.serialOutput.showSerialNumber(1, QStringLiteral("0100AA"), QString());
    r.source = 0x05;
    r.v.serialOutput.showSerialNumber(1, QStringLiteral("0100AA"), QString());
    EXPECT_EQ(r.lines(), (QStringList{":21: > 0100AA [ICODE]", ":05: > 0100AA [ICODE]"}));
    EXPECT_EQ(r.v.serialOutput.formatReaderAddressDisplay(), ":05: > ");
}

// AB matches the line ABC because that line begins with it; the line then takes the shorter text
// and counts on to 3.
TEST(DataWindow, CompareLengthZeroMatchesLinesThatBeginWithTheText)
{
    DataRig r;
    r.v.data.addItem(QStringLiteral("ABC"), 0);
    r.v.data.addItem(QStringLiteral("ABC"), 0);
    r.v.data.addItem(QStringLiteral("AB"), 0);
    EXPECT_EQ(r.lines(), QStringList{"AB (3)"});
    // Case matters.
    r.v.data.addItem(QStringLiteral("ab"), 0);
    EXPECT_EQ(r.lines(), (QStringList{"AB (3)", "ab"}));
}

TEST(DataWindow, FirstEqualLineWinsAndCountsFollowAcrossDrops)
{
    DataRig r;
    r.v.dataSettings.searchDups = false;
    r.v.data.addItem(QStringLiteral("X1"), 0);
    r.v.data.addItem(QStringLiteral("X1"), 0);
    r.v.dataSettings.searchDups = true;
    r.v.data.addItem(QStringLiteral("X1"), 0);
    EXPECT_EQ(r.lines(), (QStringList{"X1 (2)", "X1"}));
    EXPECT_EQ(r.v.data.selectedRow(), 0);
}

struct OverflowCase
{
    // Also becomes part of the test's name, so gtest wants it unique and made of letters and
    // digits.
    const char *name;
    qint32 maxEntries;
    bool clearOnOverflow;
    QStringList expected;
};

class Overflow : public ::testing::TestWithParam<OverflowCase>
{};

// The fourth add meets the limit of 3: dropping removes a1 alone, clearing removes all three
// before d4 goes in.
TEST_P(Overflow, AtTheLimit)
{
    const OverflowCase &c = GetParam();
    DataRig r;
    r.v.dataSettings.maxEntries = c.maxEntries;
    r.v.dataSettings.clearOnOverflow = c.clearOnOverflow;
    for (const char *t : {"a1", "b2", "c3", "d4"})
        r.v.data.addItem(QString::fromLatin1(t), 0);
    EXPECT_EQ(r.lines(), c.expected);
    // Duplicates of the survivors still count.
    r.v.data.addItem(QStringLiteral("d4"), 0);
    // With limit 0 this shows that the duplicate search comes before any dropping, or the count on
    // d4 would be lost.
    EXPECT_EQ(r.lines().last(), "d4 (2)");
}

INSTANTIATE_TEST_SUITE_P(Table, Overflow,
                         ::testing::Values(OverflowCase{"dropOldest", 3, false, {"b2", "c3", "d4"}},
                                           OverflowCase{"clear", 3, true, {"d4"}},
                                           // Only the low 15 bits count: 32771 is 3.
                                           OverflowCase{
                                               "low15Bits", 32768 + 3, false, {"b2", "c3", "d4"}},
                                           // No room at all: only the newest line stays.
                                           OverflowCase{"zero", 32768, false, {"d4"}}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(DataWindow, ReadCounterStopsAtTheLargestValue)
{
    modBigCounter c;
    c.readCounter = modBigCounter::MaxReads - 1;
    // One step reaches the largest value, which is marked with an exclamation mark. The next
    // increment leaves it there instead of overflowing to a negative number.
    c.incrementReadCounter();
    EXPECT_EQ(c.readCounterText(), "2147483647!");
    c.incrementReadCounter();
    EXPECT_EQ(c.readCounter, modBigCounter::MaxReads);
    c.readCounter = 57;
    EXPECT_EQ(c.readCounterText(), "57");
}

TEST(DataWindow, ClearWindowsBroadcastEmptiesListAndCounter)
{
    DataRig r;
    r.v.bigCounter.showNumReads = true;
    r.v.serialOutput.showSerialNumber(4, QStringLiteral("E004"), QString());
    r.v.monitor.monitorAppendBusByte(0xFD, true, false);
    // One broadcast reaches the list, the read counter and the monitor buffer, so each is given
    // something to lose first. The caption drops its bracket when the list is empty.
    r.broadcaster.send(CSender::ClearWindows);
    EXPECT_EQ(r.v.data.count(), 0);
    EXPECT_EQ(r.v.bigCounter.readCounter, 0);
    EXPECT_EQ(r.v.data.countText(), "0 / 0");
    EXPECT_EQ(r.v.data.caption(), "Transponder data");
    EXPECT_EQ(r.v.monitorBuffer.length(), 0);
}

TEST(DataWindow, CaptionWithAutoLog)
{
    DataRig r;
    // The state's 5 and 120 appear as new lines and bytes; the bracket with the line count is
    // there only once the list holds a line.
    r.v.data.setAutoLogState([] {
        return DataWindowModel::AutoLogState{true, 5, QStringLiteral("/tmp/log.txt"), 120};
    });
    r.v.data.setCaption();
    EXPECT_EQ(r.v.data.caption(),
              "Transponder data AutoLog : 5 new lines in : /tmp/log.txt (120 bytes)");
    r.v.data.addItem(QStringLiteral("x"), 0);
    r.v.data.setCaption();
    EXPECT_EQ(r.v.data.caption(),
              "Transponder data [1] AutoLog : 5 new lines in : /tmp/log.txt (120 bytes)");
}

TEST(DataWindow, WidestLineIsTheExtent)
{
    DataRig r;
    r.v.data.addItem(QStringLiteral("aaaa"), 0);
    r.v.data.addItem(QStringLiteral("bb"), 0);
    EXPECT_EQ(r.v.data.horizontalExtent(), 4);
    r.v.dataSettings.maxEntries = 2;
    r.v.data.addItem(QStringLiteral("c"), 0); // drops the widest
    // The extent is found anew after the drop: c is the third line with room for two, aaaa goes,
    // and bb with 2 characters is the widest left.
    EXPECT_EQ(r.v.data.horizontalExtent(), 2);
}

// Case counts in the prefix: e004 falls back to 1 where E004 gives 4. An empty serial gives 1 too.
TEST(DataWindow, UidPrefixNamesTheChipFamily)
{
    const std::pair<const char *, int> cases[] = {
        {"0100AB", 1}, {"E002AB", 2}, {"0000AB", 3}, {"E004AB", 4}, {"6005AB", 5},
        {"E005AB", 5}, {"E016AB", 6}, {"E007AB", 7}, {"e004AB", 1}, {"", 1}};
    for (const auto &[serial, family] : cases)
        EXPECT_EQ(SerialNumberOutput::uidPrefixToFamily(QString::fromLatin1(serial)), family)
            << serial;
}

} // namespace
