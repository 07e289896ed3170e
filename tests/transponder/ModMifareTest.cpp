// The Mifare conversation's edges over a scripted host: the host answers
// each step at once and moves its clock on by a fixed time per reply, so the
// 5 s select window passes without waiting.

#include "ModMifare.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

namespace {

// One scripted reply: the status awaitStatus() returns and the bytes replyData() hands out after
// it. Left at its defaults it means success without data, which is all that steps other than a
// read need here.
struct Answer
{
    int status = 0;
    QByteArray data;
};

// Records everything the conversation sends and shows, and answers from a function. The order is
// sendMifare(), awaitStatus(), replyData(): sending only stores the step, and awaiting computes
// the reply to the step stored last.
class ScriptedHost : public MifareHost
{
public:
    // The answer to a step, given the step's bytes and the clock.
    std::function<Answer(const QByteArray &step, qint64 nowMs)> answer;
    qint64 msPerReply = 400;

    QStringList sent;
    QStringList lines;
    QStringList errors;
    QStringList messages;

    void sendMifare(const QByteArray &data) override
    {
        sent << QString::fromLatin1(data.toHex(' '));
        m_last = data;
    }
    int awaitStatus() override
    {
        // The answer sees the clock as it stood when the step was sent; the time is added
        // afterwards. The first step is therefore answered at 0 ms, the second at msPerReply.
        const Answer a = answer ? answer(m_last, m_now) : Answer{};
        m_now += msPerReply;
        m_data = a.data;
        return a.status;
    }
    QByteArray replyData() const override { return m_data; }
    // Time passes only in awaitStatus(), so a loop that watched this clock without awaiting a
    // reply would never end.
    qint64 nowMs() const override { return m_now; }
    bool cancelRequested() const override { return false; }
    void clearCancel() override {}
    void clearReplyArrived() override {}
    void recordReaderError(int) override {}
    void closeBusyWindow() override {}
    void showDataLine(const QString &line) override { lines << line; }
    void showReaderError(const QString &context) override { errors << context; }
    void showMessage(const QString &text) override { messages << text; }
    bool showAscii() const override { return false; }

private:
    QByteArray m_last;
    QByteArray m_data;
    qint64 m_now = 0;
};

// A card that answers every step; a read returns `blockBytes` bytes of the
// block's number.
Answer card(const QByteArray &step, int blockBytes = 16)
{
    // The first byte of a step is its code and, for a read, the second is the block number. The
    // cast keeps codes from 0x80 up from comparing as negative where char is signed.
    if (quint8(step[0]) == ModMifare::StepRead)
        return {0, QByteArray(blockBytes, step[1])};
    return {};
}

// The fixed serial comes back in the select frame as "a1 b2 c3 d4" and at the front of each shown
// line.
MifareRequest request(quint8 block)
{
    MifareRequest r;
    r.blockNumber = block;
    r.serial = QByteArray::fromHex("A1B2C3D4");
    return r;
}

TEST(ModMifareTest, ReadFromBlock254StopsAfterBlock255)
{
    ScriptedHost host;
    host.answer = [](const QByteArray &step, qint64) { return card(step); };
    ModMifare mifare(host);
    // Five blocks are asked for but only 254 and 255 exist in a one-byte number. Running out of
    // numbers counts as success, and the count must not wrap round to block 0.
    EXPECT_TRUE(mifare.mifareRead(request(254), 5));
    EXPECT_EQ(host.sent, (QStringList{"02 00 a1 b2 c3 d4", "04 fe 00", "04 ff 00", "03"}));
    // An assertion that stops the test, because the next lines index both entries.
    ASSERT_EQ(host.lines.size(), 2);
    EXPECT_TRUE(host.lines[0].endsWith("[Block 254]"));
    EXPECT_TRUE(host.lines[1].endsWith("[Block 255]"));
    EXPECT_TRUE(host.errors.isEmpty());
}

TEST(ModMifareTest, ShortReplyShowsNoLineAndTheBlockStillAdvances)
{
    ScriptedHost host;
    host.answer = [](const QByteArray &step, qint64) {
        // Block 4 comes back one byte short.
        const bool block4 = quint8(step[0]) == ModMifare::StepRead && quint8(step[1]) == 4;
        return card(step, block4 ? 15 : 16);
    };
    ModMifare mifare(host);
    // A short block is skipped, not treated as a failure: the result stays true and no error is
    // shown.
    EXPECT_TRUE(mifare.mifareRead(request(4), 2));
    EXPECT_EQ(host.sent, (QStringList{"02 00 a1 b2 c3 d4", "04 04 00", "04 05 00", "03"}));
    EXPECT_EQ(host.lines, QStringList{"A1B2C3D4-05050505050505050505050505050505[Block 5]"});
    EXPECT_TRUE(host.errors.isEmpty());
}

TEST(ModMifareTest, CardArrivingAfterThreeSecondsIsRead)
{
    ScriptedHost host;
    host.answer = [](const QByteArray &step, qint64 now) {
        // The selects at 0, 400 ... 2800 ms make eight refusals; the ninth, at 3200 ms, is the
        // first at or past 3000.
        if (quint8(step[0]) == ModMifare::StepSelect && now < 3000)
            return Answer{ModMifare::StatusNoCard, {}};
        return card(step);
    };
    ModMifare mifare(host);
    EXPECT_TRUE(mifare.mifareRead(request(8), 1));
    // Selects every 400 ms; the one at 3.2 s finds the card.
    QStringList expected(9, "02 00 a1 b2 c3 d4");
    expected << "04 08 00"
             << "03";
    EXPECT_EQ(host.sent, expected);
    EXPECT_EQ(host.lines.size(), 1);
    EXPECT_TRUE(host.errors.isEmpty());
}

TEST(ModMifareTest, NoCardWithinFiveSecondsEndsWithOnlySelectsAndTheEnd)
{
    ScriptedHost host;
    // Selects go out at 0, 1, 2, 3 and 4 s. The fifth reply leaves the clock at 5000 ms, and no
    // sixth select may follow.
    host.msPerReply = 1000;
    host.answer = [](const QByteArray &step, qint64) {
        if (quint8(step[0]) == ModMifare::StepSelect)
            return Answer{ModMifare::StatusNoCard, {}};
        return card(step);
    };
    ModMifare mifare(host);
    EXPECT_FALSE(mifare.mifareRead(request(4), 3));
    QStringList expected(5, "02 00 a1 b2 c3 d4");
    // The end step is sent even though no card was ever selected.
    expected << "03";
    EXPECT_EQ(host.sent, expected);
    EXPECT_EQ(mifare.request().status, ModMifare::StatusNoCard);
    EXPECT_EQ(host.errors, QStringList{"Failed to read data !"});
}

TEST(ModMifareTest, WriteFailureNamesTheBlockAndEndsWithoutReadBack)
{
    ScriptedHost host;
    host.answer = [](const QByteArray &step, qint64) {
        // Only the write is refused; the select before it succeeds, so the failure belongs to the
        // block.
        if (quint8(step[0]) == ModMifare::StepWrite)
            return Answer{0x83, {}};
        return card(step);
    };
    ModMifare mifare(host);
    MifareRequest r = request(9);
    r.data = QByteArray(16, '\x11');
    EXPECT_FALSE(mifare.mifareWrite(r));
    // Select, write and end. A read-back after the failed write would make a fourth frame.
    ASSERT_EQ(host.sent.size(), 3);
    EXPECT_TRUE(host.sent[1].startsWith("05 09 00 11"));
    EXPECT_EQ(host.sent[2], "03");
    EXPECT_EQ(host.messages, QStringList{"failed to write data of block 9"});
    EXPECT_EQ(host.errors.size(), 1);
}

} // namespace
