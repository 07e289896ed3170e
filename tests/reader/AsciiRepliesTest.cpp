// The ASCII reply assembler: framing, stripping and dispatch by the first
// character, with the parsers' results on the fakes.

#include "ReplyRig.h"

#include <gtest/gtest.h>

namespace {

// Everything the status line, the sounds and the data window got.
QStringList results(ReplyRig &r)
{
    // The recorders are joined in a fixed order, status line, then host, then parsers, so an
    // expected list does not show how calls to different recorders interleaved. Host calls without
    // one of these prefixes, such as the trace lines, are left out.
    QStringList out = r.rig.desk.calls.filter(QRegularExpression("^show"));
    out +=
        r.host.calls.filter(QRegularExpression("^(sound|data|item|serial|label|readerSettings)"));
    out += r.parsers.calls;
    return out;
}

// Builds a fresh rig for each call, so no half-collected line or option carries over to the next
// row. The device type must be set before feeding, because the layout of a block line depends on
// it.
QStringList feed(const QByteArray &bytes, int deviceType = 0x2026)
{
    ReplyRig r;
    r.rig.state.identity.deviceType = deviceType;
    r.ascii.assembleAsciiFrame(bytes);
    return results(r);
}

TEST(AsciiReplies, RepliesByTheirFirstCharacter)
{
    struct Case
    {
        QByteArray line;
        QStringList expected;
    };
    // A hex escape swallows the hex digits behind it, so \x02 stands in a literal of its own
    // before E, D or a digit. In L0312345678 the 03 becomes block 3 and the rest is the data. A
    // second \x02 starts the line over: of Q0 and Q2 only Q2 is reported. A line without \x02
    // yields nothing.
    const Case cases[] = {
        {"\x02Q2\r\n", {"showAck 'command executed' -1", "sound 0"}},
        {"\x02"
         "E09\xC5\r\n",
         {"showAck 'invalid command BCC Error' -1", "sound 9"}},
        {"\x02"
         "E18\r\n",
         {"showAck 'BCC ErrorInvalid configuration' -1", "sound 11"}},
        {"\x02"
         "E02\r\n",
         {"showAck 'invalid parameter ' -1", "sound 10"}},
        {"\x02"
         "E40\r\n",
         {"showAck '' -1", "sound 14"}},
        {"\x02"
         "EZZ\r\n",
         {"showAck '' -1", "sound 14"}},
        {"\x02\x18\r\n", {"showAck 'no read' -1", "sound 12"}},
        {"\x02S\x80\r\n", {"showAck 'reader ready received' 64"}},
        {"\x02Q0\r\n", {"showError 'command failed' 1"}},
        {"\x02Q1\r\n",
         {"showAck 'configuration updated' -1", "showSuccess 'configuration updated' 5",
          "readerSettingsWindow"}},
        {"\x02Q4\r\n", {"showAck 'write command accepted' -1", "sound 3"}},
        {"\x02Q5\r\n", {"showSuccess 'write success' 7"}},
        {"\x02Q3\r\n", {}},
        {"\x02QX\r\n", {"showError 'command failed' 1"}},
        {"\x02GFF00\r\n", {"asciiConfig GFF00"}},
        {"\x02"
         "D0102\r\n",
         {"asciiStatus D0102"}},
        {"\x02"
         "1D0102\r\n",
         {"asciiStatus D0102"}},
        {"\x02L0312345678\r\n", {"showAck 'block received' 64", "data 12345678 [BLOCK 3]"}},
        {"\x02hello\r\n", {"item hello"}},
        {"no stx\r\n", {}},
        {"\x02Q0\x02Q2\r\n", {"showAck 'command executed' -1", "sound 0"}},
        {"\x02@xE0040123456789AB\r\n",
         {"showAck 'serialnumber received' 64", "serial 3 E0040123456789AB"}},
        {"\x02@x01E0040123456789AB@x02E0040123456789AC\r\n",
         {"showAck '2 serialnumbers received' 64", "serial 1 E0040123456789AB",
          "serial 2 E0040123456789AC"}},
        {"\x02"
         "0312345678AABBCCDD\r\n",
         {"showAck 'block received' 64", "data 12345678AABBCCDD [BLOCK 3]"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(feed(c.line), c.expected) << c.line.toHex(' ').toStdString();
}

// For type 0x2036 the data shown is ten characters long. Behind block number 05, the first line
// has 00, which is left out of the data, and then 1122334455; the second has 0011223344 straight
// away.
TEST(AsciiReplies, LfTenByteReaderBlocks)
{
    // 14 characters: a block with its address; 12: a plain block.
    EXPECT_EQ(feed("\x02"
                   "05001122334455\r\n",
                   0x2036),
              (QStringList{"showAck 'block received' 64", "data 1122334455 [BLOCK 5]"}));
    EXPECT_EQ(feed("\x02"
                   "050011223344\r\n",
                   0x2036),
              (QStringList{"showAck 'block received' 64", "data 0011223344 [BLOCK 5]"}));
}

TEST(AsciiReplies, StripsLineEndAndBlockCheck)
{
    EXPECT_EQ(AsciiReplies::stripAsciiReply(QString::fromLatin1("S\x80\r\n")), "S");
    // A lone high character comes back as it is, whereas the one between S and the line end above
    // is removed.
    EXPECT_EQ(AsciiReplies::stripAsciiReply(QString::fromLatin1("\x80")),
              QString::fromLatin1("\x80"));
    // A line end at the very start does not cut the text; otherwise the result would be empty.
    EXPECT_EQ(AsciiReplies::stripAsciiReply("\r\nQ2"), "\r\nQ2");
    EXPECT_EQ(AsciiReplies::stripAsciiReply("Q2\r\nrest\r\n"), "Q2");
}

TEST(AsciiReplies, CollectsAcrossChunksAndEchoesEachChunkOnce)
{
    ReplyRig r;
    r.ascii.assembleAsciiFrame("\x02V0102");
    r.ascii.assembleAsciiFrame("032026 HF");
    // Nothing is dispatched until the line end arrives, so the label is still empty after two
    // chunks.
    EXPECT_TRUE(r.host.label.isEmpty());
    r.ascii.assembleAsciiFrame("\r\n");
    EXPECT_EQ(r.host.label, "0102032026 HF");
    EXPECT_EQ(r.rig.state.identity.deviceType, 0x2026);
    EXPECT_TRUE(r.ascii.buffer().isEmpty());
    EXPECT_EQ(r.rig.desk.calls.filter("echo").size(), 3);
}

TEST(AsciiReplies, ShowAsciiWithTheSnrOption)
{
    ReplyRig r;
    r.settings.showAscii = true;
    r.ascii.assembleAsciiFrame("\x02L034142\r\n");
    EXPECT_EQ(r.host.calls.filter("data").last(), "data 4142 [BLOCK 3]") << "L lines stay hex";
    r.host.snr = true;
    // This line splits into block 03, then 00, the number 0011223344556677 and the data 41420141.
    // With both options on, the number is kept as hex and the data becomes text, where the
    // unprintable 01 turns into a dot.
    r.ascii.assembleAsciiFrame("\x02"
                               "0300001122334455667741420141\r\n");
    EXPECT_EQ(r.host.calls.filter("data").last(), "data 0011223344556677-AB.A [BLOCK 3]");
}

TEST(AsciiReplies, AnOverlongLineIsDropped)
{
    ReplyRig r;
    // No line end is sent, so the length limit alone has to end the collecting. The characters
    // behind the drop are not collected either, as the empty buffer shows.
    r.ascii.assembleAsciiFrame("\x02" + QByteArray(AsciiReplies::MaxReplyLength + 10, 'A'));
    EXPECT_TRUE(r.ascii.buffer().isEmpty());
    // The dropped line leaves its trace.
    const QStringList traces = r.host.calls.filter(QRegularExpression("^trace "));
    ASSERT_EQ(traces.size(), 1);
    EXPECT_TRUE(traces[0].contains(QStringLiteral("ASCII receive buffer overflow")));
    // A late line end must not bring the dropped line back as a reply.
    r.ascii.assembleAsciiFrame("\r\n");
    EXPECT_TRUE(results(r).isEmpty());
}

} // namespace
