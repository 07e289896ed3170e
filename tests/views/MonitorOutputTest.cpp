// The monitor's writers: byte and ASCII forms, colours, the status
// annotation at the end of a reply's line, trimming and the auxiliary
// port's time stamps.

#include "MonitorOutput.h"

#include <gtest/gtest.h>

namespace {

// The writer is built from settings and buffer, which therefore stand before it. The services read
// the fields below at each call, so a test can change them midway.
struct MonitorRig
{
    MonitorRig()
    {
        MonitorOutput::Services s;
        s.lastReplyTimeMs = [this] { return replyTime; };
        s.auxTimestamps = [this] { return auxStamps; };
        s.auxHalt = [this] { ++halts; };
        s.auxRunTimeMs = [this] { return auxMs; };
        out.setServices(s);
    }

    void bytes(std::initializer_list<int> list, bool sent, bool plain = false)
    {
        for (int b : list)
            out.monitorAppendBusByte(quint8(b), sent, plain);
    }
    QString text() const { return buffer.text(); }

    MonitorSettings settings;
    MonitorBuffer buffer;
    MonitorOutput out{buffer, settings};
    qint64 replyTime = 0;
    bool auxStamps = false;
    int halts = 0;
    double auxMs = 0;
};

TEST(MonitorOutput, BusBytesInFrameAndOutside)
{
    MonitorRig r;
    r.bytes({0xFD, 0x21, 0x11, 0x02, 0xFE}, true);
    EXPECT_EQ(r.text(), "<FD><21><11><02><FE>\r\n");
    EXPECT_EQ(r.buffer.colourAt(0), MonitorOutput::SentColour);

    // Outside a frame: printable bytes as themselves, others as tokens, a
    // line break after LF.
    r.buffer.clear();
    r.bytes({'A', 0x0D, 0x0A, 0xFF}, false, true);
    // 0x41 is a token here although the same byte came out as A above, because plain is off.
    r.bytes({0x41}, false, false);
    EXPECT_EQ(r.text(), "A<0D><0A>\r\n<FF><41>");
    EXPECT_EQ(r.buffer.colourAt(0), MonitorOutput::ReceivedColour);
}

TEST(MonitorOutput, AsciiEchoUsesTheControlCharacterForm)
{
    MonitorRig r;
    // The V ends the \x02 escape; a hex digit in its place would be read as part of the number.
    r.out.monitorEchoAscii(QStringLiteral("\x02V\r\n"), true);
    r.out.monitorEchoAscii(QStringLiteral("\x02"), false);
    EXPECT_EQ(r.text(), "<02>V<0D><0A>\r\n<02>");
    EXPECT_EQ(r.buffer.colourAt(0), MonitorOutput::SentColour);
    EXPECT_EQ(r.buffer.colourAt(r.buffer.length() - 1), MonitorOutput::ReceivedColour);
}

TEST(MonitorOutput, NothingIsWrittenWhileTheMonitorIsOff)
{
    MonitorRig r;
    r.settings.showMonitor = false;
    r.bytes({0xFD}, true);
    r.out.monitorEchoAscii(QStringLiteral("x"), true);
    r.out.monitorAppendAuxByte(0xFE);
    r.out.monitorAppendStatus(QStringLiteral("ok"), MonitorOutput::StatusColour);
    EXPECT_EQ(r.text(), "");
}

struct AnnotationCase
{
    const char *name;
    bool status;
    bool time;
    qint64 replyMs;
    bool endsLine;
    const char *expectedTail;
};

class Annotation : public ::testing::TestWithParam<AnnotationCase>
{};

// FE has already written its CR LF when the status arrives, so the annotation is put in before the
// break and not at the very end.
TEST_P(Annotation, LandsAtTheEndOfTheRepliesLine)
{
    const AnnotationCase &c = GetParam();
    MonitorRig r;
    r.settings.showStatusInMonitor = c.status;
    r.settings.showTimeInMonitor = c.time;
    r.replyTime = c.replyMs;
    r.bytes({0xFB, 0x11}, false);
    if (c.endsLine)
        r.bytes({0xFE}, false);
    const QString before = r.text();
    r.out.monitorAppendStatus(QStringLiteral("write success"), MonitorOutput::StatusColour);
    EXPECT_EQ(r.text(), QString::fromLatin1("<FB><11>") + QString::fromLatin1(c.expectedTail));
    if (QString::fromLatin1(c.expectedTail).contains('[')) {
        // The last two characters are CR and LF, so length - 3 is the closing bracket.
        EXPECT_EQ(r.buffer.colourAt(r.buffer.length() - 3), MonitorOutput::StatusColour);
    }
    (void)before;
}

// A reply time of 0 counts as no time, so noClockNoStatus adds nothing. timeOnly keeps the colon
// with no text before it. midFrame has no finished line, and the status is dropped.
INSTANTIATE_TEST_SUITE_P(
    Table, Annotation,
    ::testing::Values(
        AnnotationCase{"statusAndTime", true, true, 12, true, "<FE> [write success:12 ms]\r\n"},
        AnnotationCase{"timeOnly", false, true, 12, true, "<FE> [:12 ms]\r\n"},
        AnnotationCase{"statusOnly", true, false, 12, true, "<FE> [write success]\r\n"},
        AnnotationCase{"noClockNoStatus", false, true, 0, true, "<FE>\r\n"},
        AnnotationCase{"bothOff", false, false, 12, true, "<FE>\r\n"},
        AnnotationCase{"midFrame", true, true, 12, false, ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MonitorOutput, TwoAnnotationsShareTheRepliesLine)
{
    MonitorRig r;
    r.settings.showStatusInMonitor = true;
    r.bytes({0xFB, 0xFE}, false);
    r.out.monitorAppendStatus(QStringLiteral("tag data received"), MonitorOutput::StatusColour);
    r.out.monitorAppendStatus(QStringLiteral("second"), MonitorOutput::StatusColour);
    EXPECT_EQ(r.text(), "<FB><FE> [tag data received] [second]\r\n");
}

TEST(MonitorOutput, TrimsOnlyAboveMaxLenByEraseLen)
{
    MonitorRig r;
    r.settings.maxLen = 10000;
    r.settings.eraseLen = 1000;
    r.buffer.append(QString(10000, 'a'), 0);
    // The length is checked before the byte goes in: 10000 is not above 10000, so the buffer
    // reaches 10001, and the next byte finds it too long: 10001 - 1000 + 1 = 9002.
    r.bytes({'b'}, false, true);
    EXPECT_EQ(r.buffer.length(), 10001); // exactly 10000 is not cut
    r.bytes({'c'}, false, true);
    // 10001 loses its first 1000 before the next byte goes in.
    EXPECT_EQ(r.buffer.length(), 9002);
    EXPECT_TRUE(r.text().endsWith("bc"));
}

// Erasing 1 for each 4 added would let the buffer grow by 3 a byte, so the trimming has to cut as
// much as the limit needs. 104 is the limit plus one token.
TEST(MonitorOutput, StaysBoundedWhateverEraseLenSays)
{
    MonitorRig r;
    r.settings.maxLen = 100;
    r.settings.eraseLen = 1; // each byte adds four characters
    for (int i = 0; i < 1000; ++i)
        r.bytes({0x41}, false);
    EXPECT_LE(r.buffer.length(), 104);
    r.settings.eraseLen = 0;
    for (int i = 0; i < 1000; ++i)
        r.bytes({0x41}, false);
    EXPECT_LE(r.buffer.length(), 104);
}

TEST(MonitorOutput, AuxFramesGetTheirTimeStamp)
{
    MonitorRig r;
    r.settings.showTimeInMonitor = true;
    r.auxStamps = true;
    // Rounded to whole milliseconds: 5129.6 shows as 5130. Two bytes make one stamp and one halt.
    r.auxMs = 5129.6;
    r.out.monitorAppendAuxByte(0xFB);
    r.out.monitorAppendAuxByte(0xFE);
    EXPECT_EQ(r.text(), "<FB><FE>[5130]\r\n");
    EXPECT_EQ(r.halts, 1);
    EXPECT_EQ(r.buffer.colourAt(0), MonitorOutput::AuxColour);

    // Without the port's stamps flag, or with the time switch off, none.
    r.buffer.clear();
    r.auxStamps = false;
    r.out.monitorAppendAuxByte(0xFE);
    r.auxStamps = true;
    r.settings.showTimeInMonitor = false;
    r.out.monitorAppendAuxByte(0xFE);
    EXPECT_EQ(r.text(), "<FE>\r\n<FE>\r\n");
}

// The journal replays into a document that collapses CR LF into one
// character; the display mapping must agree with it at every step.
TEST(MonitorBuffer, DisplayMappingCountsEachLineBreakOnce)
{
    MonitorBuffer b;
    // Seven characters, six on display: the CR LF pair counts once, and the lone CR at the end
    // counts as a break until its LF arrives.
    b.append(QStringLiteral("ab\r\ncd\r"), 1);
    EXPECT_EQ(b.displayLength(), 6);
    b.append(QStringLiteral("\nx"), 2);
    EXPECT_EQ(b.displayLength(), 7); // the CR and the LF became one break
    // Display position 3 is the c, at index 4 of the model because CR and LF both count there.
    EXPECT_EQ(b.modelFromDisplay(3), 4);
    EXPECT_EQ(b.displayFromModel(4), 3);
    // Drops a, b and the CR. Left are LF, c, d, the CR LF pair and x: six characters, five on
    // display.
    b.removeFront(3); // cuts inside the first pair: the LF stands alone
    EXPECT_EQ(b.text(), "\ncd\r\nx");
    EXPECT_EQ(b.displayLength(), 5);
    EXPECT_EQ(b.colourAt(0), 1u);
    EXPECT_EQ(b.colourAt(b.length() - 1), 2u);
}

TEST(MonitorBuffer, SegmentsFollowTheColours)
{
    MonitorBuffer b;
    b.append(QStringLiteral("aa"), 1);
    b.append(QStringLiteral("bb"), 2);
    b.append(QStringLiteral("cc"), 2);
    // Swaps the last c for D. The text is then aabbcD, and bb and c join into one segment as they
    // share colour 2, though two appends wrote them.
    b.replaceEnd(1, QStringLiteral("D"), 3);
    const QList<MonitorBuffer::Segment> s = b.segments(1, b.length());
    ASSERT_EQ(s.size(), 3);
    EXPECT_EQ(s[0].text, "a");
    EXPECT_EQ(s[1].text, "bbc");
    EXPECT_EQ(s[1].colour, 2u);
    EXPECT_EQ(s[2].text, "D");
    EXPECT_EQ(s[2].colour, 3u);
}

} // namespace

namespace {

TEST(MonitorOutput, StatusTextsAloneStayWithinTheLimit)
{
    MonitorRig r;
    r.settings.maxLen = 64;
    r.settings.eraseLen = 16;
    r.settings.showStatusInMonitor = true;
    r.bytes({0xFB, 0xFE}, false);
    // No bytes come in here, so the status path has to trim too. Each text adds 8 characters, and
    // the 10 above the limit leave room for one.
    for (int i = 0; i < 100; ++i)
        r.out.monitorAppendStatus(QStringLiteral("again"), MonitorOutput::StatusColour);
    EXPECT_LE(r.buffer.length(), 64 + 10);
    EXPECT_TRUE(r.text().endsWith(" [again] [again]\r\n"));
}

} // namespace
