// The bus reply handler: recording, the error gates, dispatch by reply code,
// the generic replies and the catch-all for malformed replies.

#include "ReaderErrors.h"
#include "ReplyRig.h"

#include <gtest/gtest.h>

namespace {

// One row of the error gate: the error bytes that go in, and what may follow from them. The reply
// code is 65 in each row, so only the errors and the routing decide the outcome.
struct GateCase
{
    // Becomes the suffix of the test's name, where googletest accepts only letters, digits and
    // underscores and needs it to be unique within the table.
    const char *name;
    int err;
    bool routed;
    // The second error byte, set only in the routed rows; the others pass 0.
    int err2;
    bool parsed;
    QStringList statusCalls;
    QStringList tagNumberCalls;
};

class ErrorGate : public ::testing::TestWithParam<GateCase>
{};

// The reply is recorded before the gate can stop it: lastReply holds the command and the first
// error byte even in rows where no parser runs. The busy mark has to be down again on both ways
// out.
TEST_P(ErrorGate, DecidesWhetherTheParserRunsAndReportsTheError)
{
    const GateCase &c = GetParam();
    ReplyRig r;
    r.dispatcher.handleMessage(makeReply(65, c.err, QByteArray(4, '\0'), c.routed, c.err2));

    EXPECT_EQ(r.rig.state.lastReply.replyReceived, -1);
    EXPECT_EQ(r.rig.state.lastReply.command, 65);
    EXPECT_EQ(r.rig.state.lastReply.error, c.err);
    EXPECT_EQ(r.rig.state.flags.readDone, c.parsed);
    EXPECT_EQ(r.parsers.calls.contains(QStringLiteral("multi 4")), c.parsed);
    EXPECT_EQ(r.rig.desk.calls.filter(QRegularExpression("^show")), c.statusCalls);
    EXPECT_EQ(r.parsers.calls.filter(QStringLiteral("tagNumber")), c.tagNumberCalls);
    EXPECT_FALSE(r.rig.state.replyActivity.handlerBusy);
    EXPECT_TRUE(r.rig.state.replyActivity.replySeen);
}

// An error byte below 0x20 passes silently. 0x33 and 0x2F are reported and the parser still runs,
// 0x34 runs it without a report, and 0x24, 0x80 and 0x83 stop it. In a routed reply the second
// byte is stricter: 0x33 there stops the parser, while 0x34 still passes. If both bytes carry
// errors, both are reported, the first byte's first: 2F, then 21.
INSTANTIATE_TEST_SUITE_P(
    Table, ErrorGate,
    ::testing::Values(
        GateCase{"ok", 0, false, 0, true, {}, {}},
        GateCase{"below0x20", 0x05, false, 0, true, {}, {}},
        GateCase{"readFailure",
                 0x24,
                 false,
                 0,
                 false,
                 {"showError 'read failure (24)' 13"},
                 {"tagNumber 24 1"}},
        GateCase{"noDataUnrouted", 0x33, false, 0, true, {"showError 'no data (33)' 14"}, {}},
        GateCase{"bootLoader", 0x34, false, 0, true, {}, {}},
        GateCase{
            "appInvalid", 0x2F, false, 0, true, {"showError 'application invalid (2F)' 14"}, {}},
        GateCase{"noTransponder", 0x80, false, 0, false, {"showAck 'no read' 13"}, {}},
        GateCase{"routedNoData", 0, true, 0x33, false, {"showError 'no data (33)' 14"}, {}},
        GateCase{"routedBootLoader", 0, true, 0x34, true, {}, {}},
        GateCase{"routedBothReport",
                 0x2F,
                 true,
                 0x21,
                 false,
                 {"showError 'application invalid (2F)' 14", "showError 'general error (21)' 14"},
                 {}},
        GateCase{"writeFailed",
                 0x83,
                 false,
                 0,
                 false,
                 {"showError 'write failed (83)' 8"},
                 {"tagNumber 83 1"}}),
    [](const auto &info) { return std::string(info.param.name); });

// lastReaderError outlives the reply that set it, unlike lastReply.error, which takes the byte of
// the newest reply even when that is below 0x20.
TEST(BusReplyDispatcher, RecordsLastReaderErrorAndCountsTheMessage)
{
    ReplyRig r;
    r.dispatcher.handleMessage(makeReply(65, 0x24, {}));
    EXPECT_EQ(r.rig.state.lastReaderError, 0x24);
    EXPECT_EQ(r.rig.state.replyActivity.messageCount, 1u);
    r.dispatcher.handleMessage(makeReply(65, 0x05, {}));
    EXPECT_EQ(r.rig.state.lastReaderError, 0x24) << "an error byte below 0x20 keeps the last one";
}

TEST(BusReplyDispatcher, HiddenMainWindowRecordsAndReportsButDoesNotParse)
{
    ReplyRig r;
    r.host.visible = false;
    r.dispatcher.handleMessage(makeReply(65, 0, QByteArray(3, '\1')));
    // With a visible window, error 0x33 would be reported and parsed. Here only the report
    // remains, so the hidden window stops the parsing independently of the error gate.
    r.dispatcher.handleMessage(makeReply(2, 0x33, QByteArray(10, '\1')));
    EXPECT_EQ(r.rig.state.lastReply.command, 2);
    EXPECT_FALSE(r.rig.state.flags.readDone);
    EXPECT_FALSE(r.rig.state.flags.versionReceived);
    EXPECT_TRUE(r.parsers.calls.isEmpty());
    EXPECT_EQ(r.rig.desk.calls.filter("show"), QStringList{"showError 'no data (33)' 14"});
}

TEST(BusReplyDispatcher, AppClosingLeavesNoTrace)
{
    ReplyRig r;
    // Closing is tested before anything is recorded: replyReceived stays 0 instead of going to -1,
    // and neither the counter nor the status line moves.
    r.rig.state.appClosing = true;
    r.dispatcher.handleMessage(makeReply(65, 0x24, {}));
    EXPECT_EQ(r.rig.state.lastReply.replyReceived, 0);
    EXPECT_EQ(r.rig.state.replyActivity.messageCount, 0u);
    EXPECT_FALSE(r.rig.state.replyActivity.replySeen);
    EXPECT_TRUE(r.rig.desk.calls.isEmpty());
}

TEST(BusReplyDispatcher, GenericRepliesAcknowledgeAndSetTheirFlags)
{
    ReplyRig r;
    r.dispatcher.handleMessage(makeReply(0x4E, 0, {}));
    // The code is shown as two hex digits, so decimal 10 reads 0A.
    r.dispatcher.handleMessage(makeReply(10, 0, {}));
    r.dispatcher.handleMessage(makeReply(4, 0, {}));
    EXPECT_EQ(r.rig.desk.calls.filter("show"), (QStringList{"showAck 'message received (4E)' -1",
                                                            "showAck 'message received (0A)' -1",
                                                            "showAck 'message received (04)' -1"}));
    EXPECT_TRUE(r.rig.state.flags.modeReplyReceived);
    EXPECT_TRUE(r.rig.state.flags.addressReplyReceived);
}

TEST(BusReplyDispatcher, WriteReplyWithNoDataIsReportedTwiceAndNotDone)
{
    ReplyRig r;
    // Error 0x33 passes the gate after its report, so the handler for code 132 still runs, reports
    // the same error once more and leaves writeDone unset.
    r.dispatcher.handleMessage(makeReply(132, 0x33, {}));
    EXPECT_EQ(r.rig.desk.calls.filter("show"),
              (QStringList{"showError 'no data (33)' 14", "showError 'no data (33)' 14"}));
    EXPECT_FALSE(r.rig.state.flags.writeDone);

    r.rig.desk.calls.clear();
    r.dispatcher.handleMessage(makeReply(132, 0, {}));
    EXPECT_TRUE(r.rig.state.flags.writeDone);
    // The parser record was not cleared above, so this single entry also proves that the failed
    // write made no tagNumber call.
    EXPECT_EQ(r.parsers.calls, QStringList{"tagNumber 84 0"});
    EXPECT_EQ(r.rig.desk.calls.filter("show"), QStringList{"showSuccess 'write successful' 7"});
}

TEST(BusReplyDispatcher, TagFunctionsReplyWritesItsDataLine)
{
    ReplyRig r;
    // The first two data bytes, 01 02, are not printed. The remaining 41 42 01 appear as hex and
    // as text, with a dot for the unprintable 01.
    r.dispatcher.handleMessage(makeReply(136, 0, QByteArray::fromHex("0102414201")));
    EXPECT_TRUE(r.rig.state.flags.tagFunctionsDone);
    EXPECT_EQ(r.host.only("data"),
              QStringList{"data 414201 (\"AB.\") [msg:CMD_TAGFUNCTIONS received]"});
    r.settings.showTagFunctionsAscii = false;
    // One byte is shorter than the two that are skipped, which must give an empty data part and
    // not a read past the end.
    r.dispatcher.handleMessage(makeReply(136, 0, QByteArray::fromHex("01")));
    EXPECT_EQ(r.host.only("data").last(), "data  [msg:CMD_TAGFUNCTIONS received]");
}

// The parser list follows the order of sending. Code 13 depends on the device type in force when
// it arrives: the HF type passes on 02 alone, the UHF type 01 02. Code 23 adds no parser entry, so
// eight replies leave seven.
TEST(BusReplyDispatcher, RepliesReachTheirParsers)
{
    ReplyRig r;
    r.dispatcher.handleMessage(makeReply(9, 0, QByteArray::fromHex("8f0041")));
    r.rig.state.identity.deviceType = 0x2026; // HF: the bus status record
    r.dispatcher.handleMessage(makeReply(13, 0, QByteArray::fromHex("0102")));
    r.rig.state.identity.deviceType = 0x20D5; // UHF: the whole record
    r.dispatcher.handleMessage(makeReply(13, 0, QByteArray::fromHex("0102")));
    r.dispatcher.handleMessage(makeReply(17, 0, QByteArray::fromHex("03")));
    r.dispatcher.handleMessage(makeReply(64, 0, QByteArray(2, 'M')));
    r.dispatcher.handleMessage(makeReply(134, 0, {}));
    r.dispatcher.handleMessage(makeReply(135, 0, {}));
    r.dispatcher.handleMessage(makeReply(23, 0, {}));
    EXPECT_EQ(r.parsers.calls,
              (QStringList{"parameter 8f 00 41 0", "busStatus 02", "uhfStatus 01 02", "channels 03",
                           "single 2", "security", "afi"}));
    EXPECT_TRUE(r.rig.state.flags.parameterReplyReceived);
    EXPECT_TRUE(r.rig.state.flags.progSReceived);
}

TEST(BusReplyDispatcher, HeaderMarkersAreReplacedByTheFramesReplyCode)
{
    ReplyRig r;
    BusReply reply = makeReply(65, 0, {});
    // Only the code field is overwritten; the frame built by makeReply still holds 65, and that is
    // the value that has to be recorded and dispatched.
    reply.code = BusReplyDispatcher::CmdRoutingHeader;
    r.dispatcher.handleMessage(reply);
    EXPECT_EQ(r.rig.state.lastReply.command, 65);
    EXPECT_TRUE(r.rig.state.flags.readDone);
}

TEST(BusReplyDispatcher, AMalformedReplyShowsTheUnexpectedDataBox)
{
    ReplyRig r;
    // The parser asks for 40 bytes of a reply that carries one, which is how a truncated record
    // shows up while parsing.
    r.parsers.onMultiTag = [](const BusReply &reply) { reply.need(40); };
    r.dispatcher.handleMessage(makeReply(65, 0, QByteArray::fromHex("01")));
    // The box gets the whole frame, each byte followed by a space: 41 is code 65, 00 the error
    // byte and 01 the single data byte.
    EXPECT_EQ(r.host.only("unexpected"), QStringList{"unexpected FE 11 3F 41 00 01 "});
    // The busy mark must fall on this path too, although the parser did not finish.
    EXPECT_FALSE(r.rig.state.replyActivity.handlerBusy);
}

TEST(BusReplyDispatcher, LogsRepliesWhenAsked)
{
    ReplyRig r;
    r.settings.logBusReplies = true;
    r.settings.rxMarker = "RX: ";
    r.settings.byteDelimiter = "-";
    r.dispatcher.handleMessage(makeReply(0x41, 0, QByteArray::fromHex("0a")));
    // The delimiter stands between the bytes only, not after the last one, and the marker is put
    // in front as it is, including its space.
    EXPECT_EQ(r.host.only("log"), QStringList{"log RX: FE-11-3F-41-00-0A"});
}

TEST(BusReplyDispatcher, EventsOfTheControlReachTheirHandlers)
{
    ReplyRig r;
    r.dispatcher.crcError();
    // The suffix is joined to the error text without a separator, so the caller supplies the
    // leading space. This event goes to the host and adds nothing to the status line.
    r.dispatcher.showBusError(KelvoComm::ErrFraming, " (aux port)");
    EXPECT_EQ(r.rig.desk.calls.filter("show"), QStringList{"showError 'crc error' 14"});
    EXPECT_EQ(
        r.host.only("busError"),
        QStringList{"busError " + KelvoComm::errorText(KelvoComm::ErrFraming) + " (aux port)"});
}

TEST(ReaderErrors, TextsAndSounds)
{
    struct Row
    {
        int code;
        const char *text;
        int sound;
    };
    // Each text ends in the code as two hex digits. Codes without a text of their own, such as
    // 0x2E and 0xFF, fall back to the unexpected error with sound 14. The table differs from the
    // dispatcher for 0x80, which the status line there shows as no read.
    const Row rows[] = {{0x20, "bad command (20)", 9},       {0x24, "read failure (24)", 13},
                        {0x25, "write failure (25)", 8},     {0x27, "invalid address (27)", 10},
                        {0x2A, "operation started (2A)", 3}, {0x30, "unexpected error (30)", 14},
                        {0x33, "no data (33)", 14},          {0x35, "command refused (35)", 2},
                        {0x80, "no transponder (80)", 13},   {0x83, "write failed (83)", 8},
                        {0x2E, "unexpected error (2E)", 14}, {0xFF, "unexpected error (FF)", 14}};
    for (const Row &row : rows) {
        EXPECT_EQ(ReaderErrors::busStatusText(row.code), QString::fromLatin1(row.text));
        EXPECT_EQ(ReaderErrors::errorSound(row.code), row.sound) << row.code;
    }
}

} // namespace
