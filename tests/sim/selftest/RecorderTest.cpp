// The recording shows the exact bytes and their times.

#include "SimTestClient.h"
#include "Simulator.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

using namespace kelvosim;

namespace {

TEST(Recorder, KeepsExactBytesAndMonotonicTimes)
{
    auto s = SimTestClient::start(LinkKind::TcpServer, {DeviceConfig()});
    ASSERT_TRUE(s.client);
    Recorder &rec = s.sim->recorder();

    // Three requests 60 ms apart, as resends would come; in between, noise
    // that a device ignores.
    const QByteArray request = commandBytes(0x3F, 2);
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            waitFor(60);
        s.client->send(i == 1 ? hexBytes("00 17") + request : request);
        ASSERT_TRUE(s.client->waitForFrames(size_t(i + 1)));
    }

    EXPECT_EQ(rec.receivedBytes(), request + hexBytes("00 17") + request + request);
    const auto rx = rec.frames(RecordEntry::Direction::Received);
    const auto tx = rec.frames(RecordEntry::Direction::Sent);
    ASSERT_EQ(rx.size(), 3u);
    ASSERT_EQ(tx.size(), 3u);
    // A frame is recorded from its start byte: the dummies stay in the bytes.
    EXPECT_EQ(rx[0].bytes, request.mid(2));
    EXPECT_TRUE(rx[0].intact);
    EXPECT_EQ(rx[0].frame.left(4), hexBytes("FD 3F 11 02"));
    EXPECT_EQ(s.client->received(), tx[0].bytes + tx[1].bytes + tx[2].bytes);
    EXPECT_EQ(tx[0].frame.left(5), hexBytes("FB 11 3F 02 00"));

    for (size_t i = 0; i < 3; ++i)
        EXPECT_GE(tx[i].timeNs, rx[i].timeNs);
    EXPECT_GE(rx[1].timeNs - rx[0].timeNs, 60'000'000);
    EXPECT_GE(rx[2].timeNs - rx[1].timeNs, 60'000'000);
    qint64 last = -1;
    for (const RecordEntry &e : rec.entries()) {
        EXPECT_GE(e.timeNs, last);
        last = e.timeNs;
    }
    EXPECT_LE(last, rec.nowNs());
    EXPECT_TRUE(Recorder::format(tx[0]).contains(QLatin1String("tx link#1  frame FB 11 3F 02")));
}

TEST(Recorder, KeepsFramesWithBadCrcAndStaysBounded)
{
    auto s = SimTestClient::start(LinkKind::TcpServer, {DeviceConfig()});
    ASSERT_TRUE(s.client);
    Recorder &rec = s.sim->recorder();
    QByteArray bad = commandBytes(0x3F, 2);
    bad[bad.size() - 2] = char(quint8(bad[bad.size() - 2]) ^ 0x01);
    s.client->send(bad);
    ASSERT_TRUE(waitUntil([&] { return !rec.frames(RecordEntry::Direction::Received).empty(); },
                          10000) == WaitResult::Satisfied);
    EXPECT_FALSE(rec.frames(RecordEntry::Direction::Received)[0].intact);
    EXPECT_FALSE(s.client->waitForBytes(1, 100)); // no answer to a bad frame

    rec.setLimit(3);
    for (int i = 0; i < 4; ++i)
        s.client->send(commandBytes(0x3F, 2));
    ASSERT_TRUE(s.client->waitForFrames(4));
    EXPECT_EQ(rec.entries().size(), 3u);
    EXPECT_EQ(rec.entries().back().direction, RecordEntry::Direction::Sent);
}

TEST(Recorder, KeepsOnlyTheBytesOfEachEntryNotTheReadBlockTheyCameIn)
{
    // A socket read hands a few bytes over in a block of tens of kB; the
    // recorder at its bound of 100,000 entries must not keep the blocks.
    Recorder rec;
    constexpr int kEntries = 1000;
    constexpr qsizetype kReadBlock = 32768;
    for (int i = 0; i < kEntries; ++i) {
        RecordEntry entry;
        entry.bytes.reserve(kReadBlock);
        entry.bytes.append("\xFD\x3F\x11\x02\x00\x12\x34\x56\xFE", 9);
        entry.frame.reserve(kReadBlock);
        entry.frame.append(entry.bytes);
        rec.record(entry);
    }
    qsizetype kept = 0;
    for (const RecordEntry &e : rec.entries()) {
        EXPECT_EQ(e.bytes.size(), 9);
        EXPECT_EQ(e.frame, e.bytes);
        kept += e.bytes.capacity() + e.frame.capacity();
    }
    EXPECT_LE(kept, qsizetype(kEntries) * 2 * 64);
}

} // namespace
