// One contract for every link kind: what Tavro sends over TCP, UDP, a serial
// line (pseudo-terminal) or the TCP bridge gets the same answers.

#include "KelvoCrc.h"
#include "KelvoEncoder.h"
#include "SimTestClient.h"
#include "Simulator.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

using namespace kelvosim;

namespace {

// Sends the same requests through each kind of link and expects the same bytes back. SetUp starts
// a new simulator with one reader and a client on the link kind under test, so no state passes
// from one test to another. Within a test the reader keeps its state, and the client keeps what it
// received until it is cleared, which is why the table loops clear it before each send.
class LinkContract : public testing::TestWithParam<LinkKind>
{
protected:
    void SetUp() override
    {
        DeviceConfig reader;
        reader.name = QStringLiteral("reader");
        m_setup = SimTestClient::start(GetParam(), {reader});
        // A fatal failure in SetUp keeps the test body from running, so client() and sim() can
        // dereference both pointers unchecked.
        ASSERT_TRUE(m_setup.sim && m_setup.client);
    }

    SimTestClient &client() { return *m_setup.client; }
    Simulator &sim() { return *m_setup.sim; }

    SimTestClient::Setup m_setup;
};

TEST_P(LinkContract, VersionRequestGetsTheVersionReplyLayout)
{
    // The request exactly as Tavro sends it to its default destination 0x3F.
    client().send(hexBytes("FF FF FD 3F 11 02") + [] {
        // The CRC covers the bytes from FD on, without the two leading FF, and goes out low byte
        // first, ahead of the stop byte FE.
        const quint16 crc = KelvoCrc::compute(hexBytes("FD 3F 11 02"));
        return QByteArray(1, char(crc & 0xFF)) + char(crc >> 8) + char(0xFE);
    }());
    ASSERT_TRUE(client().waitForFrames(1));

    // FB, to the master, from the reader, command 2, no error, then serial
    // number and device type least significant byte first, firmware minor and
    // major, hardware minor and major.
    const QByteArray body = hexBytes("FB 11 3F 02 00  78 56 34 12  26 20  23 01  01 02");
    KelvoEncoder::Options noDummies;
    // The reply is expected without leading dummy bytes, so the frame built for comparison must
    // leave them out too.
    noDummies.leadingDummies = false;
    EXPECT_EQ(client().received().toHex(' '), KelvoEncoder::encodeBody(body, noDummies).toHex(' '));

    const KelvoFrame reply = client().frames().at(0);
    EXPECT_EQ(reply.layout, KelvoFrame::Layout::Plain);
    EXPECT_EQ(reply.fields.rxDST, 0x11);
    EXPECT_EQ(reply.fields.rxSRC, 0x3F);
    EXPECT_EQ(reply.fields.rxCMD, 2);
    EXPECT_EQ(reply.fields.rxERR, 0);
    EXPECT_EQ(reply.data, hexBytes("78 56 34 12 26 20 23 01 01 02"));
}

TEST_P(LinkContract, StandardCommandsAnswer)
{
    struct Case
    {
        const char *what;
        int cmd;
        QByteArray data;
        int err;
        QByteArray replyData;
    };
    const Case cases[] = {
        {"region", 9, hexBytes("8F 41"), 0, hexBytes("8F 00 41")},
        {"poll", 11, {}, 0, {}},
        {"polling mode", 10, hexBytes("01"), 0, {}},
        {"unknown command refused", 0x63, hexBytes("01"), 0x35, {}},
        {"set address with a short message", 4, hexBytes("78 56 34 12"), 0x28, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        client().clear();
        client().send(commandBytes(0x3F, c.cmd, c.data));
        ASSERT_TRUE(client().waitForFrames(1));
        const KelvoFrame reply = client().frames().at(0);
        EXPECT_EQ(reply.fields.rxCMD, c.cmd);
        EXPECT_EQ(reply.fields.rxERR, c.err);
        EXPECT_EQ(reply.data.toHex(' '), c.replyData.toHex(' '));
    }
    // Command 10 with data 01 ran before the two refused commands, so this also checks that they
    // left the mode alone.
    EXPECT_EQ(sim().device(0)->mode(), 1);
}

TEST_P(LinkContract, PollHandsOutQueuedReplies)
{
    SimReply tags;
    tags.cmd = 65;
    tags.data = hexBytes("01 E0 04 01 02 03 04 05 06");
    // Only one reply is queued: the first poll returns it under its own command 65, and the second
    // finds the queue empty and gets a plain answer 11 without data.
    sim().device(0)->pollReplies().push_back(tags);
    client().send(commandBytes(0x3F, 11));
    client().send(commandBytes(0x3F, 11));
    ASSERT_TRUE(client().waitForFrames(2));
    EXPECT_EQ(client().frames()[0].fields.rxCMD, 65);
    EXPECT_EQ(client().frames()[0].data, tags.data);
    EXPECT_EQ(client().frames()[1].fields.rxCMD, 11);
    EXPECT_TRUE(client().frames()[1].data.isEmpty());
}

TEST_P(LinkContract, AsciiVersionRequestWithAndWithoutBcc)
{
    struct Case
    {
        const char *what;
        QByteArray request;
        QByteArray reply;
    };
    const QByteArray text = "V000123202612345678";
    quint8 bcc = 0;
    for (char c : text)
        bcc ^= quint8(c);
    // The check character is the XOR of the text after STX, with bit 7 set. The request V is 0x56
    // and gives 0xD6; the reply E08 gives 0x45 ^ 0x30 ^ 0x38 = 0x4D, sent as 0xCD.
    bcc = quint8((bcc & 0x7F) | 0x80);
    // A reply carries a BCC when its request had one, even a wrong one. The E replies are split
    // after \x02 because E is a hexadecimal digit and would become part of the escape.
    const Case cases[] = {
        {"without BCC", "\x02V\r\n", "\x02" + text + "\r\n"},
        {"with BCC", "\x02V\xD6\r\n", "\x02" + text + char(bcc) + "\r\n"},
        {"wrong BCC", "\x02V\xD5\r\n",
         "\x02"
         "E08\xCD\r\n"},
        {"unknown command", "\x02X\r\n",
         "\x02"
         "E01\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        client().clear();
        client().send(c.request);
        // ASCII replies are not bus frames, so the wait counts bytes; a reply shorter than
        // expected fails here.
        ASSERT_TRUE(client().waitForBytes(c.reply.size()));
        EXPECT_EQ(client().received().toHex(' '), c.reply.toHex(' '));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinkContract,
    testing::Values(LinkKind::TcpServer, LinkKind::TcpClient, LinkKind::Udp, LinkKind::Pty),
    [](const testing::TestParamInfo<LinkKind> &info) {
        // Test names may hold only letters, digits and underscores, so the hyphens of the link
        // kind names are removed.
        return linkKindName(info.param).replace(QLatin1Char('-'), QString()).toStdString();
    });

} // namespace
