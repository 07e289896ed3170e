/*
 * Exercises the model behind the AutoLog options: setters change LogFlags, markers and delimiter,
 * the getters tell which inputs are enabled, and preview builds sample lines from the current
 * state. The clock is never advanced, so dated samples keep one fixed stamp.
 */
#include "LogOptionsChoice.h"
#include "FakeLogClock.h"

#include <gtest/gtest.h>

namespace {

class LogOptionsFixture : public ::testing::Test
{
protected:
    LogOptionsChoice choice{AutoLogOptions(), clock, QLocale::c()};
    FakeLogClock clock;
};

TEST_F(LogOptionsFixture, DefaultsShowOneDatedDataLine)
{
    EXPECT_TRUE(choice.logStandard());
    // Leading dummies count as chosen here although their input is disabled; it becomes available
    // once bus frames are logged.
    EXPECT_TRUE(choice.logLeadingDummies());
    EXPECT_FALSE(choice.logBusRx());
    EXPECT_FALSE(choice.logBusTx());
    EXPECT_FALSE(choice.rxMarkerEnabled());
    EXPECT_FALSE(choice.txMarkerEnabled());
    EXPECT_FALSE(choice.leadingDummiesEnabled());
    EXPECT_FALSE(choice.delimiterEnabled());
    EXPECT_EQ(choice.timeFormat(), LogOptionsChoice::DateAndClock);
    EXPECT_EQ(
        choice.preview(),
        QStringLiteral("14 Dec 2026 14:05:09,000000000000000000000000 [EPC class1 Gen2]\r\n"));
    EXPECT_EQ(LogOptionsChoice::infoText(),
              QStringLiteral("Select options for the AutoLog feature. (NOTE : In Tavro ALT+L "
                             "switches logging on/off)"));
}

TEST_F(LogOptionsFixture, PreviewFollowsEveryChoice)
{
    choice.setLogBusRx(true);
    choice.setLogBusTx(true);
    choice.setByteDelimiter(QStringLiteral("-"));
    choice.setRxMarker(QStringLiteral("RX:"));
    choice.setTxMarker(QStringLiteral("TX:"));
    EXPECT_TRUE(choice.delimiterEnabled());
    EXPECT_TRUE(choice.leadingDummiesEnabled());
    const QString stamp = QStringLiteral("14 Dec 2026 14:05:09,");
    EXPECT_EQ(choice.preview(),
              stamp + "000000000000000000000000 [EPC class1 Gen2]\r\n" + stamp +
                  "RX:FB-11-3F-41-10-00-00-01-10-01-00-0C-00-00-00-00-00-00-00-00-00-00-00-00-"
                  "54-C6-FE\r\n" +
                  stamp + "TX:FF-FF-FD-3F-11-0B-57-02-FE\r\n");

    // Two of the flags are inverted: switching off the standard lines sets 2 and switching off the
    // leading dummies sets 8. With 4 for sent frames and 16 for milliseconds the sum is 30, and
    // the preview frame loses its leading FF-FF.
    choice.setLogLeadingDummies(false);
    choice.setLogStandard(false);
    choice.setLogBusRx(false);
    choice.setTimeFormat(LogOptionsChoice::Milliseconds);
    EXPECT_EQ(choice.options.LogFlags, 4 | 8 | 2 | 16);
    EXPECT_EQ(choice.preview(), QStringLiteral("0000120000  TX:FD-3F-11-0B-57-02-FE\r\n"));

    // "no timestamp" after "milliseconds" keeps flag 16: 48, no stamp.
    choice.setTimeFormat(LogOptionsChoice::NoTimestamp);
    EXPECT_EQ(choice.options.LogFlags & 48, 48);
    EXPECT_EQ(choice.timeFormat(), LogOptionsChoice::NoTimestamp);
    EXPECT_EQ(choice.preview(), QStringLiteral("TX:FD-3F-11-0B-57-02-FE\r\n"));
    choice.setTimeFormat(LogOptionsChoice::DateAndClock);
    EXPECT_EQ(choice.options.LogFlags & 48, 0);

    // No kind of line is selected any more, so the preview is empty.
    choice.setLogBusTx(false);
    EXPECT_EQ(choice.preview(), QString());
}

// The delimiter stands only between groups of two, never at the end: "ABCDE" splits into AB, CD
// and a single E.
TEST_F(LogOptionsFixture, HexWithDelimiterLeavesAnOddLastCharacterAlone)
{
    choice.setByteDelimiter(QStringLiteral(", "));
    EXPECT_EQ(choice.hexWithDelimiter(QStringLiteral("ABCDE")), QStringLiteral("AB, CD, E"));
    EXPECT_EQ(choice.hexWithDelimiter(QString()), QString());
}

} // namespace
