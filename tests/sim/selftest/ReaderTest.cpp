// A reader's commands answered in the reply layouts a bus master reads. Every
// expected reply is written out byte for byte: FB, destination (the master,
// 0x11), source (the reader, 0x3F), command, error byte, data.

#include "SimClock.h"
#include "SimTestClient.h"
#include "Simulator.h"
#include "TestSupport.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace kelvosim;

namespace {

constexpr int Reader = 0x3F;

QByteArray hex(const QByteArray &bytes)
{
    return bytes.toHex(' ').toUpper();
}

// The frame without its CRC and stop byte.
QByteArray body(const KelvoFrame &frame)
{
    return hex(frame.raw.chopped(3));
}

TagConfig hfTag(const char *name, quint8 type, const char *uid)
{
    TagConfig t;
    t.name = QString::fromLatin1(name);
    t.type = type;
    t.uid = hexBytes(uid);
    t.memory = hexBytes("0102030405060708090A0B0C0D0E0F10");
    return t;
}

DeviceConfig hfReader()
{
    DeviceConfig d;
    d.name = QStringLiteral("reader");
    d.address = Reader;
    d.tags.push_back(hfTag("a", 4, "E004010012345678"));
    TagConfig b = hfTag("b", 4, "E00401009ABCDEF0");
    b.leaveMs = 5000;
    d.tags.push_back(b);
    TagConfig c = hfTag("c", 3, "E007000011223344");
    c.rssi = hexBytes("3203");
    d.tags.push_back(c);
    return d;
}

class ReaderTest : public ::testing::Test
{
protected:
    void start(const DeviceConfig &device, bool manualClock = true)
    {
        m_s = SimTestClient::start(LinkKind::TcpServer, {device});
        ASSERT_TRUE(m_s.client);
        m_s.sim->clock().setManual(manualClock);
    }

    // Sends a command to the reader and returns the bodies of the `count`
    // frames that answer it.
    std::vector<QByteArray> ask(int cmd, const char *data = "", size_t count = 1, int dst = Reader)
    {
        m_s.client->clear();
        m_s.client->send(commandBytes(dst, cmd, hexBytes(data)));
        std::vector<QByteArray> out;
        if (!m_s.client->waitForFrames(count)) {
            ADD_FAILURE() << "no reply to command " << cmd;
            return out;
        }
        for (const KelvoFrame &f : m_s.client->frames())
            out.push_back(body(f));
        return out;
    }

    QByteArray askOne(int cmd, const char *data = "", int dst = Reader)
    {
        const std::vector<QByteArray> r = ask(cmd, data, 1, dst);
        return r.empty() ? QByteArray() : r.front();
    }

    bool silentAfter(int cmd, const char *data = "", int dst = Reader)
    {
        m_s.client->clear();
        m_s.client->send(commandBytes(dst, cmd, hexBytes(data)));
        return !m_s.client->waitForFrames(1, 150);
    }

    Simulator &sim() { return *m_s.sim; }

    SimTestClient::Setup m_s;
};

TEST_F(ReaderTest, InventoryOfThreeTagsOneLeaving)
{
    start(hfReader());
    const char *a = "01 04 01 00 08 E0 04 01 00 12 34 56 78";
    const char *b = "01 04 01 00 08 E0 04 01 00 9A BC DE F0";
    const char *c = "01 03 01 00 08 E0 07 00 00 11 22 33 44 01 01 80 00 02 32 03";
    std::vector<QByteArray> r = ask(130, "00");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0], QByteArray("FB 11 3F 41 00 00 00 ") + a + " " + b + " " + c);

    // Tag b leaves at 5 s: the next inventory lists a and c, then b with rst
    // 0x40 in a second reply.
    sim().clock().advance(6000);
    r = ask(130, "00", 2);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0], QByteArray("FB 11 3F 41 00 00 00 ") + a + " " + c);
    EXPECT_EQ(r[1], QByteArray("FB 11 3F 41 00 00 40 ") + b);

    // Gone is reported once.
    r = ask(130, "00");
    EXPECT_EQ(r[0], QByteArray("FB 11 3F 41 00 00 00 ") + a + " " + c);
    EXPECT_FALSE(m_s.client->waitForFrames(2, 100));

    // The control API brings it back and empties the field.
    ASSERT_TRUE(sim().tagEnters(QStringLiteral("reader"), QStringLiteral("b")));
    EXPECT_EQ(ask(130, "00")[0], QByteArray("FB 11 3F 41 00 00 00 ") + a + " " + b + " " + c);
    for (const char *t : {"a", "b", "c"})
        ASSERT_TRUE(sim().tagLeaves(QStringLiteral("reader"), QString::fromLatin1(t)));
    ask(130, "00");                                 // reports the three as gone
    EXPECT_EQ(askOne(130, "00"), "FB 11 3F 82 80"); // no transponder
}

TEST_F(ReaderTest, InventoryReadsTheBlocksTheConfigurationNames)
{
    DeviceConfig d = hfReader();
    d.tags.resize(1);
    start(d);
    // Byte 10 = 0: blocks instead of serial numbers, from block 2 (byte 11),
    // 2 blocks (byte 12); byte 2 SNR on: the serial number comes first.
    EXPECT_EQ(askOne(9, "02 38 00 01 03 FF 00 00 00 00 00 00 00 02 02"), "FB 11 3F 09 00");
    EXPECT_EQ(askOne(130, "00"), "FB 11 3F 41 00 00 00 01 04 01 00 08 E0 04 01 00 12 34 56 78 "
                                 "02 04 02 02 04 09 0A 0B 0C 0D 0E 0F 10");
    // SNR off: the blocks alone.
    EXPECT_EQ(askOne(9, "02 38 00 01 02"), "FB 11 3F 09 00");
    EXPECT_EQ(askOne(130, "00"), "FB 11 3F 41 00 00 00 02 04 02 02 04 09 0A 0B 0C 0D 0E 0F 10");
}

TEST_F(ReaderTest, BlockWriteAndReadRoundTrip)
{
    start(hfReader());
    const char *serial = "E0 04 01 00 12 34 56 78";
    // Write 2 blocks of 4 bytes from block 4 of tag a: the reply names the tag.
    EXPECT_EQ(askOne(132, "02 04 04 04 E0 04 01 00 12 34 56 78 11 22 33 44 55 66 77 88"),
              QByteArray("FB 11 3F 84 00 04 08 ") + serial);
    // Read blocks 3 to 5: serial-number record, then the block-data record.
    EXPECT_EQ(askOne(131, "03 04 03 E0 04 01 00 12 34 56 78"),
              QByteArray("FB 11 3F 41 00 00 00 01 04 01 00 08 ") + serial +
                  " 03 04 02 03 04 0D 0E 0F 10 11 22 33 44 55 66 77 88");
    // The serial number padded in front to the HF length finds the tag too.
    EXPECT_EQ(askOne(131, "01 04 00 00 00 00 00 00 00 12 34"),
              "FB 11 3F 83 24 04 08 00 00 00 00 00 00 12 34");
    // A block out of range, and an unknown tag.
    EXPECT_EQ(askOne(131, "02 04 1B E0 04 01 00 12 34 56 78"), "FB 11 3F 83 27");
    EXPECT_EQ(askOne(132, "01 04 00 04 01 02 03 04 05 06 07 08 AA BB CC DD"),
              "FB 11 3F 84 83 04 08 01 02 03 04 05 06 07 08");

    // Locking block 4 (134 mode 1), its status (mode 2), then a write fails.
    EXPECT_EQ(askOne(134, "02 04 04 E0 04 01 00 12 34 56 78"), "FB 11 3F 86 00 00");
    EXPECT_EQ(askOne(134, "01 04 04 E0 04 01 00 12 34 56 78"), "FB 11 3F 86 00");
    EXPECT_EQ(askOne(134, "02 04 04 E0 04 01 00 12 34 56 78"), "FB 11 3F 86 00 01");
    EXPECT_EQ(askOne(132, "01 04 04 04 E0 04 01 00 12 34 56 78 01 02 03 04"),
              QByteArray("FB 11 3F 84 83 04 08 ") + serial);
    // AFI.
    EXPECT_EQ(askOne(135, "04 E0 04 01 00 12 34 56 78 07"), "FB 11 3F 87 00");
    EXPECT_EQ(sim().device(QStringLiteral("reader"))->tag(QStringLiteral("a"))->afi, 7);
}

TEST_F(ReaderTest, ThreeByteSerialReaderPacksSerialAndData)
{
    DeviceConfig d = hfReader();
    d.deviceType = 0x203C;
    d.tags.clear();
    TagConfig t = hfTag("h", 0x48, "123456");
    t.blockSize = 5;
    t.blockCount = 4;
    t.memory = hexBytes("00000000001122334455");
    d.tags.push_back(t);
    start(d);
    // The read names no serial number; the reply is one serial-number record
    // of 3 serial bytes and the 5 bytes of block 1.
    EXPECT_EQ(askOne(131, "01 48 01"),
              "FB 11 3F 41 00 00 00 01 48 01 00 08 12 34 56 11 22 33 44 55");
    // A write carries only the first three serial bytes.
    EXPECT_EQ(askOne(132, "01 48 01 05 12 34 56 AA BB CC DD EE"), "FB 11 3F 84 00 48 03 12 34 56");
}

TEST_F(ReaderTest, MifareSelectReadEndAndNoCard)
{
    DeviceConfig d = hfReader();
    d.tags.clear();
    d.mifareNoCardMs = 2000;
    TagConfig card;
    card.name = QStringLiteral("card");
    card.type = tagtype::Mifare;
    card.uid = hexBytes("A1B2C3D4");
    card.blockSize = 16;
    card.blockCount = 64;
    card.memory = QByteArray(16, '\0') + hexBytes("000102030405060708090A0B0C0D0E0F");
    d.tags.push_back(card);
    start(d);

    // No card for the first 2 s of the conversation.
    EXPECT_EQ(askOne(16, "02 00 A1 B2 C3 D4"), "FB 11 3F 10 80");
    sim().clock().advance(1000);
    EXPECT_EQ(askOne(16, "02 00 A1 B2 C3 D4"), "FB 11 3F 10 80");
    sim().clock().advance(1500);
    EXPECT_EQ(askOne(16, "02 00 A1 B2 C3 D4"), "FB 11 3F 10 00");
    EXPECT_EQ(askOne(16, "04 01 00"),
              "FB 11 3F 10 00 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F");
    EXPECT_EQ(askOne(16, "05 02 00 FF EE DD CC BB AA 99 88 77 66 55 44 33 22 11 00"),
              "FB 11 3F 10 00");
    EXPECT_EQ(askOne(16, "04 02 01"),
              "FB 11 3F 10 00 FF EE DD CC BB AA 99 88 77 66 55 44 33 22 11 00");
    EXPECT_EQ(askOne(16, "03"), "FB 11 3F 10 00");
    // After the end no card is selected.
    EXPECT_EQ(askOne(16, "04 01 00"), "FB 11 3F 10 31");

    // The card leaves: "no card" stays however long the select is repeated.
    ASSERT_TRUE(sim().tagLeaves(QStringLiteral("reader"), QStringLiteral("card")));
    sim().clock().advance(5000);
    EXPECT_EQ(askOne(16, "02 00 A1 B2 C3 D4"), "FB 11 3F 10 80");
}

QByteArray factoryHfBlock()
{
    // Byte 1 read mode, byte 2 SNR and anticollision, byte 3 every tag type,
    // 10 serial-number read, 12 and 15 one block, 96 2 W, 100 one tag.
    QByteArray b(103, '\0');
    b[1] = 0x01;
    b[2] = 0x03;
    b[3] = char(0xFF);
    b[10] = 0x40;
    b[12] = 1;
    b[15] = 1;
    b[96] = 8;
    b[100] = 1;
    return b;
}

TEST_F(ReaderTest, HfBlockGetSetAndFactoryReset)
{
    start(hfReader());
    EXPECT_EQ(askOne(9, "02 41"), "FB 11 3F 09 00 02 " + hex(factoryHfBlock()));
    QByteArray block(103, '\0');
    for (int i = 0; i < block.size(); ++i)
        block[i] = char(i);
    EXPECT_EQ(askOne(9, "02 38 " + hex(block)), "FB 11 3F 09 00"); // acknowledged
    EXPECT_EQ(askOne(9, "02 41"), "FB 11 3F 09 00 02 " + hex(block));
    // A short write changes only its bytes.
    EXPECT_EQ(askOne(9, "02 38 AA BB"), "FB 11 3F 09 00");
    block[0] = char(0xAA);
    block[1] = char(0xBB);
    EXPECT_EQ(askOne(9, "02 41"), "FB 11 3F 09 00 02 " + hex(block));
    // The block outlives a reconnection and a power-on; factory reset ends it.
    ASSERT_TRUE(sim().powerOn(QStringLiteral("reader")));
    sim().clock().advance(1000);
    EXPECT_EQ(askOne(9, "02 41"), "FB 11 3F 09 00 02 " + hex(block));
    EXPECT_EQ(askOne(9, "02 3E"), "FB 11 3F 09 00");
    EXPECT_EQ(askOne(9, "02 41"), "FB 11 3F 09 00 02 " + hex(factoryHfBlock()));

    // Power table, Prog-H, Prog-S, region.
    EXPECT_EQ(askOne(9, "80 41"), "FB 11 3F 09 00 80 " + hex(QByteArray(50, 0x20)));
    EXPECT_EQ(askOne(9, "80 29 " + hex(QByteArray(50, 0x11))), "FB 11 3F 09 00");
    EXPECT_EQ(askOne(9, "80 41"), "FB 11 3F 09 00 80 " + hex(QByteArray(50, 0x11)));
    EXPECT_EQ(askOne(9, "07 40"), "FB 11 3F 09 00 07 2A 01");
    EXPECT_EQ(askOne(23, "00"), "FB 11 3F 17 00 00 01 00 00 00 00 39 30");
    EXPECT_EQ(askOne(9, "8F 41"), "FB 11 3F 09 00 8F 00 41");
}

TEST_F(ReaderTest, UhfImageSizeFollowsTheFirmware)
{
    for (auto [major, minor, size] : {std::tuple{1, 0x01, 52}, {1, 0x05, 76}, {1, 0x06, 117}}) {
        DeviceConfig d = hfReader();
        d.family = ReaderFamily::Uhf;
        d.firmwareMajor = quint8(major);
        d.firmwareMinor = quint8(minor);
        start(d);
        EXPECT_EQ(askOne(9, "02 41"), "FB 11 3F 09 00 02 " + hex(QByteArray(size, '\0')));
    }
}

TEST_F(ReaderTest, StatusChannelsAndAcknowledgements)
{
    start(hfReader());
    // 0, status, flags, power 2.0 W, modulation 100 %, 31 degrees, noise
    // 16/32/48 mV low byte first.
    EXPECT_EQ(askOne(13), "FB 11 3F 0D 00 00 00 00 14 64 1F 10 00 20 00 30 00");
    EXPECT_EQ(askOne(17), "FB 11 3F 11 00 03 07 0C");
    EXPECT_EQ(askOne(17, "FF"), "FB 11 3F 11 00 FF C0 E6 CE 00 10 27 00 00 04 0A 14 1E 28");
    const std::pair<int, const char *> acks[] = {{14, ""},    {15, "FF 10"}, {20, "00"},
                                                 {129, "FF"}, {133, "00"},   {10, "01"}};
    for (const auto &[cmd, data] : acks)
        EXPECT_EQ(askOne(cmd, data), "FB 11 3F " + hex(QByteArray(1, char(cmd))) + " 00") << cmd;
}

TEST_F(ReaderTest, GroupAddressReachesTheDevicesOfItsGroup)
{
    DeviceConfig other = hfReader();
    other.name = QStringLiteral("other");
    other.address = 0x25;
    other.serialNumber = 0x25;
    DeviceConfig alone = other;
    alone.name = QStringLiteral("alone");
    alone.address = 0x31;
    alone.groupAddress = false;
    m_s = SimTestClient::start(LinkKind::TcpServer, {hfReader(), other, alone});
    ASSERT_TRUE(m_s.client);
    // 0x30 reaches 0x3F (0x31 does not take group addresses), 0x20 reaches
    // 0x25; 0x40 nobody.
    const std::vector<QByteArray> r = ask(2, "", 1, 0x30);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_TRUE(r[0].startsWith("FB 11 3F 02 00")) << r[0].constData();
    EXPECT_FALSE(m_s.client->waitForFrames(2, 100));
    EXPECT_TRUE(askOne(2, "", 0x20).startsWith("FB 11 25 02 00"));
    EXPECT_TRUE(silentAfter(2, "", 0x40));
    EXPECT_TRUE(silentAfter(2, "", 0x3E));
}

TEST_F(ReaderTest, InjectedErrorAndOtherCommandCode)
{
    DeviceConfig d = hfReader();
    const std::pair<int, int> errors[] = {{2, 0x2F},   {9, 0x2D},   {13, 0x2B},  {16, 0x80},
                                          {130, 0x33}, {131, 0x24}, {132, 0x83}, {136, 0x82}};
    for (const auto &[cmd, err] : errors)
        d.commandErrors.insert(cmd, err);
    d.answerAs.insert(17, 0x4E);
    start(d);
    for (const auto &[cmd, err] : errors)
        EXPECT_EQ(askOne(cmd, "00"),
                  "FB 11 3F " + hex(QByteArray(1, char(cmd))) + " " + hex(QByteArray(1, char(err))))
            << cmd;
    EXPECT_EQ(askOne(17), "FB 11 3F 4E 00 03 07 0C");
}

TEST_F(ReaderTest, VersionWithUpdaterAndBootLoaderStates)
{
    DeviceConfig d = hfReader();
    d.updaterVersion = 0x0105;
    start(d);
    const QByteArray version = "78 56 34 12 26 20 23 01 01 02 05 01";
    EXPECT_EQ(askOne(2), "FB 11 3F 02 00 " + version);
    // 1 [BB BB]: silent through the restart, then the boot loader answers
    // with 0x34; 1 [AA AA] returns to the application.
    EXPECT_TRUE(silentAfter(1, "BB BB"));
    EXPECT_TRUE(silentAfter(2));
    sim().clock().advance(600);
    EXPECT_EQ(askOne(2), "FB 11 3F 02 34 " + version);
    EXPECT_EQ(askOne(130, "00"), "FB 11 3F 82 34");
    EXPECT_TRUE(silentAfter(1, "AA AA"));
    sim().clock().advance(600);
    EXPECT_EQ(askOne(2), "FB 11 3F 02 00 " + version);
    ASSERT_TRUE(sim().setDeviceState(QStringLiteral("reader"), DeviceState::ApplicationInvalid));
    EXPECT_EQ(askOne(2), "FB 11 3F 02 2F " + version);
    EXPECT_EQ(askOne(1, "AA AA"), "FB 11 3F 01 2F");
    // [AA AA 01]: the measurement application, type 0x204C.
    ASSERT_TRUE(sim().setDeviceState(QStringLiteral("reader"), DeviceState::Application));
    EXPECT_TRUE(silentAfter(1, "AA AA 01"));
    sim().clock().advance(600);
    EXPECT_EQ(askOne(2), "FB 11 3F 02 00 78 56 34 12 4C 20 23 01 01 02 05 01");
    // A reset ends it: the application's type again.
    EXPECT_TRUE(silentAfter(1));
    sim().clock().advance(600);
    EXPECT_EQ(askOne(2), "FB 11 3F 02 00 " + version);
    // So does the way through the boot loader.
    EXPECT_TRUE(silentAfter(1, "AA AA 01"));
    sim().clock().advance(600);
    EXPECT_TRUE(silentAfter(1, "BB BB"));
    sim().clock().advance(600);
    EXPECT_TRUE(silentAfter(1, "AA AA"));
    sim().clock().advance(600);
    EXPECT_EQ(askOne(2), "FB 11 3F 02 00 " + version);
}

TEST_F(ReaderTest, FakeClockRunsATenSecondTimelineAtOnce)
{
    DeviceConfig d = hfReader();
    d.faults.commandDelayMs.insert(2, 10000);
    start(d);
    QElapsedTimer wall;
    wall.start();
    const qint64 begin = sim().clock().nowMs();
    m_s.client->send(commandBytes(Reader, 2));
    // Nothing can come before the test moves the time: each wait ends as
    // soon as the request is handled, not after its (long) time.
    EXPECT_FALSE(m_s.client->waitForFrames(1, 30000));
    EXPECT_FALSE(m_s.client->lastWaitRanOut());
    sim().clock().advance(9999);
    EXPECT_FALSE(m_s.client->waitForFrames(1, 30000));
    EXPECT_FALSE(m_s.client->lastWaitRanOut());
    sim().clock().advance(1);
    ASSERT_TRUE(m_s.client->waitForFrames(1, 30000));
    testsupport::printTime("timeline_ms", wall.elapsed());
    EXPECT_EQ(sim().clock().nowMs() - begin, 10000);
}

TEST_F(ReaderTest, TimeScaleCompressesRealTime)
{
    DeviceConfig d = hfReader();
    d.faults.commandDelayMs.insert(2, 10000);
    start(d, false);
    sim().clock().setTimeScale(100); // 10 s in 100 ms
    QElapsedTimer wall;
    wall.start();
    const qint64 begin = sim().clock().nowMs();
    const qint64 beganBy = wall.elapsed(); // the first reading lies in [0, beganBy]
    m_s.client->send(commandBytes(Reader, 2));
    // The guard ends the wait before ten real seconds: a reply that waited
    // out its delay unscaled fails it.
    ASSERT_TRUE(m_s.client->waitForFrames(1, 9000));
    const qint64 endedFrom = wall.elapsed();
    const qint64 simulatedMs = sim().clock().nowMs() - begin;
    const qint64 endedBy = wall.elapsed(); // the second in [endedFrom, endedBy]
    testsupport::printTime("reply_after_ms", endedFrom);
    EXPECT_GE(endedFrom, 90);
    // The reply came once its ten seconds had passed on the simulated
    // time, which ran a hundred times as fast as the real time between the
    // two readings (each whole millisecond read may lose up to one).
    EXPECT_GE(simulatedMs, 10000);
    constexpr qint64 Rounding = 4 * 100;
    EXPECT_GE(simulatedMs, 100 * (endedFrom - beganBy) - Rounding);
    EXPECT_LE(simulatedMs, 100 * endedBy + Rounding);
}

TEST_F(ReaderTest, Gen2TagFunctions)
{
    DeviceConfig d = hfReader();
    d.tags.clear();
    d.family = ReaderFamily::Uhf;
    TagConfig t;
    t.name = QStringLiteral("epc");
    t.type = tagtype::Gen2;
    t.uid = hexBytes("300833B2DDD9014000000001");
    t.tid = hexBytes("E2801105");
    t.user = hexBytes("0011223344556677");
    t.accessPassword = 0x11223344;
    t.killPassword = 0xCAFEBABE;
    d.tags.push_back(t);
    start(d);
    const QByteArray head = "10 0C 30 08 33 B2 DD D9 01 40 00 00 00 01 ";
    // Byte Read of 4 bytes at byte 2 of the user bank needs no access.
    EXPECT_EQ(askOne(136, head + "10 02 00 03 04"), "FB 11 3F 88 00 10 04 22 33 44 55");
    // Writing needs the access password.
    EXPECT_EQ(askOne(136, head + "11 00 00 03 02 AA BB"), "FB 11 3F 88 22");
    EXPECT_EQ(askOne(136, head + "01 04 11 22 33 44 11 00 00 03 02 AA BB 10 00 00 03 03"),
              "FB 11 3F 88 00 10 03 AA BB 22");
    // The TID read at block 2 * 64 words.
    EXPECT_EQ(askOne(136, head + "10 00 00 02 04"), "FB 11 3F 88 00 10 04 E2 80 11 05");
    // A wrong kill password fails, the right one takes the tag out for good.
    EXPECT_EQ(askOne(136, head + "06 04 00 00 00 00"), "FB 11 3F 88 22");
    EXPECT_EQ(askOne(136, head + "06 04 CA FE BA BE"), "FB 11 3F 88 00 10 00");
    ask(130, "00"); // reports it gone
    EXPECT_EQ(askOne(130, "00"), "FB 11 3F 82 80");
}

TEST_F(ReaderTest, ReportModeSendsTagDataAtItsInterval)
{
    DeviceConfig d = hfReader();
    d.tags.resize(1);
    d.reportIntervalMs = 500;
    start(d);
    EXPECT_EQ(askOne(10, "02"), "FB 11 3F 0A 00");
    m_s.client->clear();
    sim().clock().advance(500);
    ASSERT_TRUE(m_s.client->waitForFrames(1));
    EXPECT_EQ(body(m_s.client->frames().at(0)),
              "FB 11 3F 41 00 00 00 01 04 01 00 08 E0 04 01 00 12 34 56 78");
    sim().clock().advance(500);
    ASSERT_TRUE(m_s.client->waitForFrames(2));
    // Polling mode ends it.
    askOne(10, "01");
    m_s.client->clear();
    sim().clock().advance(2000);
    EXPECT_FALSE(m_s.client->waitForFrames(1, 100));
}

TEST_F(ReaderTest, BaudChangeOptionsAndNewCodes)
{
    DeviceConfig d = hfReader();
    start(d);
    SimDevice *reader = sim().device(QStringLiteral("reader"));
    EXPECT_EQ(askOne(10, "03 60"), "FB 11 3F 0A 00");
    EXPECT_EQ(reader->baudRate(), 921600);
    reader->config().baudChange = BaudChange::Refuse;
    EXPECT_EQ(askOne(10, "03 30"), "FB 11 3F 0A 2B");
    EXPECT_EQ(reader->baudRate(), 921600);
    reader->config().baudChange = BaudChange::SwitchSilently;
    EXPECT_TRUE(silentAfter(10, "03 30"));
    EXPECT_EQ(reader->baudRate(), 460800);
}

TEST_F(ReaderTest, LineRateSetOnALinkCouplesTheDevicesRate)
{
    start(hfReader());
    // A converter in front of the bus switched to 19200 baud: the reader at
    // 9600 answers garbage, no frame.
    sim().link(0)->setLineBaudRate(19200);
    m_s.client->send(commandBytes(Reader, 2));
    ASSERT_TRUE(m_s.client->waitForBytes(1));
    EXPECT_FALSE(m_s.client->waitForFrames(1, 150));
    sim().link(0)->setLineBaudRate(9600);
    EXPECT_TRUE(askOne(2).startsWith("FB 11 3F 02 00"));
}

// ASCII replies: STX, text, the block check character when the command had
// one (XOR of the text with bit 7 set), CR LF.
QByteArray asciiLine(const QByteArray &text, bool bcc)
{
    QByteArray out = "\x02" + text;
    if (bcc) {
        quint8 x = 0;
        for (char c : text)
            x ^= quint8(c);
        out.append(char(x | 0x80));
    }
    return out + "\r\n";
}

TEST_F(ReaderTest, AsciiStandardAndMultipleReadsAndBlockWrites)
{
    start(hfReader());
    // The default register has SNR and anticollision set: read data carry the
    // serial number, and a command may name one.
    const QByteArray can(1, char(0x18));
    const std::pair<const char *, QByteArray> cases[] = {
        // "N": block, tag type, count in hexadecimal, [serial]; "T" answers.
        {"N03042", "T0304E004010012345678"
                   "0D0E0F1000000000"},
        {"N03041E00401009ABCDEF0", "T0304E00401009ABCDEF00D0E0F10"},
        {"N@0041", "T@004E004010012345678@004E00401009ABCDEF0"},
        {"N@0001E007000011223344", "T@003E007000011223344"},
        {"N1C041", "E02"},
        {"N03071", can},
        // "M": tag type, [serial]; the first block of the tag.
        {"M03", "M03E00700001122334401020304"},
        {"M04E00401009ABCDEF0", "M04E00401009ABCDEF001020304"},
        {"M05", can},
        // "W": block, tag type, count in decimal, [serial], the blocks' data.
        {"W05041E004010012345678AABBCCDD", "Q5"},
        {"L05", "L05E004010012345678AABBCCDD"},
        {"W0604111223344", "Q5"},
        {"N06041", "T0604E00401001234567811223344"},
        {"W0604101020304050607080910", "E02"},
        {"W0605111223344", can},
        {"W1B04211223344AABBCCDD", "Q0"},
    };
    for (const auto &[command, reply] : cases) {
        m_s.client->clear();
        m_s.client->send(asciiLine(command, true));
        const QByteArray expected = asciiLine(reply, true);
        ASSERT_TRUE(m_s.client->waitForBytes(expected.size())) << command;
        EXPECT_EQ(m_s.client->received(), expected) << command;
    }
}

TEST_F(ReaderTest, AsciiConfigurationAndInventoryWithAndWithoutBcc)
{
    start(hfReader());
    const QByteArray g00 = "G00" + factoryHfBlock().toHex().toUpper();
    ASSERT_EQ(g00.size(), 3 + 206);
    const QByteArray inventory = "@004E004010012345678"
                                 "@004E00401009ABCDEF0"
                                 "@003E007000011223344";
    const std::pair<const char *, QByteArray> cases[] = {
        {"GFF00", g00},
        {"I", inventory},
        {"+", "Q2"},
        {"F1", "Q2"},
        {"A000", "Q2"},
        // The default register has SNR set: the serial number comes first.
        {"L03", "L03E0040100123456780D0E0F10"},
        {"L@0", "@0E004010012345678"},
        {"D", "D00001464"
              "1F001000200030"},
        {"GFF01", "E02"},
        {"X", "E01"}};
    for (bool bcc : {false, true}) {
        for (const auto &[command, reply] : cases) {
            m_s.client->clear();
            m_s.client->send(asciiLine(command, bcc));
            const QByteArray expected = asciiLine(reply, bcc);
            ASSERT_TRUE(m_s.client->waitForBytes(expected.size())) << command;
            EXPECT_EQ(m_s.client->received(), expected) << command << " bcc " << bcc;
        }
    }
    // The forms with the extra character.
    sim().device(QStringLiteral("reader"))->config().asciiExtraCharacter = true;
    const std::pair<const char *, QByteArray> extra[] = {{"GFF00", "G0" + g00.mid(1)},
                                                         {"L03", "103E0040100123456780D0E0F10"},
                                                         {"D", "D0000014641F001000200030"}};
    for (const auto &[command, reply] : extra) {
        m_s.client->clear();
        m_s.client->send(asciiLine(command, false));
        const QByteArray expected = asciiLine(reply, false);
        ASSERT_TRUE(m_s.client->waitForBytes(expected.size())) << command;
        EXPECT_EQ(m_s.client->received(), expected) << command;
    }
    sim().device(QStringLiteral("reader"))->config().asciiExtraCharacter = false;

    // "C00" + block writes it; "R" restores the factory block.
    QByteArray block = factoryHfBlock();
    block[0] = 0x42;
    m_s.client->clear();
    m_s.client->send(asciiLine("C00" + block.toHex().toUpper(), false));
    ASSERT_TRUE(m_s.client->waitForBytes(5));
    EXPECT_EQ(m_s.client->received(), asciiLine("Q1", false));
    EXPECT_EQ(askOne(9, "02 41"), "FB 11 3F 09 00 02 " + hex(block));
    m_s.client->clear();
    m_s.client->send(asciiLine("R", false));
    ASSERT_TRUE(m_s.client->waitForBytes(5));
    EXPECT_EQ(askOne(9, "02 41"), "FB 11 3F 09 00 02 " + hex(factoryHfBlock()));
    // An empty field: CAN, "no read".
    for (const char *t : {"a", "b", "c"})
        sim().tagLeaves(QStringLiteral("reader"), QString::fromLatin1(t));
    m_s.client->clear();
    m_s.client->send(asciiLine("I", false));
    ASSERT_TRUE(m_s.client->waitForBytes(4));
    EXPECT_EQ(m_s.client->received(), asciiLine("\x18", false));
}

TEST_F(ReaderTest, StatusRepliesCarryTheNoiseSamplesInTurn)
{
    DeviceConfig hf = hfReader();
    hf.noiseSamples = {{0x0102, 0x0304, 0x0506}, {7, 8, 9}};
    start(hf);
    // Bus words low byte first, the ASCII text high byte first, one triple
    // per request whatever the protocol, round and round.
    EXPECT_EQ(askOne(13), "FB 11 3F 0D 00 00 00 00 14 64 1F 02 01 04 03 06 05");
    m_s.client->clear();
    m_s.client->send(asciiLine("D", false));
    const QByteArray ascii = asciiLine("D000014641F000700080009", false);
    ASSERT_TRUE(m_s.client->waitForBytes(ascii.size()));
    EXPECT_EQ(m_s.client->received(), ascii);
    EXPECT_EQ(askOne(13), "FB 11 3F 0D 00 00 00 00 14 64 1F 02 01 04 03 06 05");
}

TEST_F(ReaderTest, UhfReaderWithNoiseAnswersItsMeasurementRecord)
{
    DeviceConfig d = hfReader();
    d.family = ReaderFamily::Uhf;
    d.deviceType = 8255;
    d.noiseSamples = {{100, 0x0200, 0xFFFF}};
    start(d);
    // Status, flags, 25 degrees (100 quarter degrees), power 27, setting 10,
    // a spare byte, noise minimum, average and maximum.
    EXPECT_EQ(askOne(13), "FB 11 3F 0D 00 00 00 64 00 1B 00 0A 00 64 00 00 02 FF FF");
}

TEST_F(ReaderTest, Gen2ReaderAnswersItsModuleStatus)
{
    DeviceConfig d = hfReader();
    d.family = ReaderFamily::Uhf;
    d.deviceType = 0x2101;
    d.noiseSamples = {{100, 0x0200, 0xFFFF}};
    start(d);
    // Status, flags A and B, RF mode off, a spare byte, IO status; 25, 31
    // and 33 degrees; transmit power 270 and reverse power 85 (0.1 dBm),
    // 47 ohms, jammer level -700 (0.1 dBm), low byte first.
    EXPECT_EQ(askOne(13),
              "FB 11 3F 0D 00 00 00 00 00 00 00 19 1F 21 0E 01 55 00 2F 00 00 00 44 FD");
}

} // namespace

TEST_F(ReaderTest, DiagnosticsStreams)
{
    DeviceConfig d = hfReader();
    d.family = ReaderFamily::Uhf;
    d.readerTest = true;
    d.readerTestSteps = {{10, 0x0102}};
    d.powerSweep = {{275, 1}};
    start(d);
    // The spectrum: the start echoes its tag; block 9 begins with point
    // 129, -(3000 * 3000) big endian (odd points are negative), then point
    // 130, 100 * 100, after the block count 16 (little endian).
    EXPECT_EQ(askOne(16, "02 F0 00 02 10 04 01"), "FB 11 3F 10 00 02 F0");
    const QByteArray block = askOne(16, "04 F0 09 00");
    EXPECT_TRUE(block.startsWith("FB 11 3F 10 00 04 F0 00 00 10 00 FF 76 AB C0 00 00 27 10"))
        << block.toStdString();
    // The reader test: the acknowledgement, a 10-byte measurement, and the
    // command frame 12.
    const std::vector<QByteArray> test = ask(12, "", 3);
    ASSERT_EQ(test.size(), 3u);
    EXPECT_EQ(test[0], "FB 11 3F 0C 00");
    EXPECT_EQ(test[1], "FB 11 3F 0D 00 00 00 64 00 1B 00 0A 00 02 01");
    EXPECT_EQ(test[2], "FD 11 3F 0C");
    // The power sweep: a step at 27.5 dBm, one read, RF off.
    const std::vector<QByteArray> sweep = ask(133, "FF", 4);
    ASSERT_EQ(sweep.size(), 4u);
    EXPECT_TRUE(sweep[1].startsWith("FB 11 3F 0D 00 00 00 00 08 00 00 00 00 00 13 01"))
        << sweep[1].toStdString();
    EXPECT_TRUE(sweep[2].startsWith("FB 11 3F 41 00")) << sweep[2].toStdString();
    EXPECT_TRUE(sweep[3].startsWith("FB 11 3F 0D 00 00 00 00 00")) << sweep[3].toStdString();
    // 1 [BB BB] to the boot loader: it says it runs already.
    EXPECT_TRUE(silentAfter(1, "BB BB"));
    sim().clock().advance(600);
    EXPECT_EQ(askOne(1, "BB BB"), "FB 11 3F 01 34");
}
