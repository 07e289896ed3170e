// A UHF reader's commands on an EPC class 1 Gen 2 tag: block reads and
// writes (131, 132) in the Gen2 block numbering, and the tag functions (136)
// with passwords and lock bits. Requests are built with the program's
// request builder; every expected reply is written out byte for byte: FB,
// destination (the master, 0x11), source (the reader, 0x3F), command, error
// byte, data.

#include "SimTestClient.h"
#include "Simulator.h"
#include "TagFunctionRequest.h"

#include <gtest/gtest.h>

using namespace kelvosim;

namespace {

constexpr int Reader = 0x3F;
constexpr quint32 AccessPassword = 0x11223344;
constexpr quint32 KillPassword = 0xCAFEBABE;
const char *const EpcHex = "300833B2DDD9014000000001";
const QByteArray EpcSpaced = "30 08 33 B2 DD D9 01 40 00 00 00 01";

class Gen2TagTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DeviceConfig d;
        d.name = QStringLiteral("uhf");
        d.address = Reader;
        d.family = ReaderFamily::Uhf;
        d.deviceType = 0x2185;
        TagConfig t;
        t.name = QStringLiteral("epc");
        t.type = tagtype::Gen2;
        t.uid = hexBytes(EpcHex);
        t.tid = hexBytes("E2801105200012345678");
        t.user = QByteArray(16, '\0');
        t.accessPassword = AccessPassword;
        t.killPassword = KillPassword;
        d.tags.push_back(t);
        m_s = SimTestClient::start(LinkKind::TcpServer, {d});
        ASSERT_TRUE(m_s.client);
    }

    // The body (without CRC and stop byte) of the one frame that answers.
    QByteArray ask(int cmd, const QByteArray &data)
    {
        m_s.client->clear();
        m_s.client->send(commandBytes(Reader, cmd, data));
        if (!m_s.client->waitForFrames(1)) {
            ADD_FAILURE() << "no reply to command " << cmd;
            return {};
        }
        return m_s.client->frames().front().raw.chopped(3).toHex(' ').toUpper();
    }

    QByteArray run(const TagFunctionRequest &request) { return ask(136, request.data()); }

    static TagFunctionRequest request() { return TagFunctionRequest(hexBytes(EpcHex)); }

    // 131 [count, 16, first block, EPC]; 132 adds the block size and data.
    QByteArray readBlocks(int first, int count)
    {
        return ask(131, QByteArray(1, char(count)) + char(16) + char(first) + hexBytes(EpcHex));
    }
    QByteArray writeBlocks(int first, const QByteArray &data)
    {
        return ask(132, QByteArray(1, char(data.size() / 2)) + char(16) + char(first) + char(2) +
                            hexBytes(EpcHex) + data);
    }

    SimTestClient::Setup m_s;
};

TEST_F(Gen2TagTest, BlockReadsUseTheGen2Numbering)
{
    // EPC words 66-71: the serial-number record, then 6 blocks of 2 bytes.
    EXPECT_EQ(readBlocks(66, 6),
              "FB 11 3F 41 00 00 00 01 10 01 00 0C " + EpcSpaced + " 06 10 02 42 02 " + EpcSpaced);
    // TID word 129, user word 192, the PC word 65 (12 bytes: 6 words).
    EXPECT_TRUE(readBlocks(129, 1).endsWith(" 01 10 02 81 02 11 05"));
    EXPECT_TRUE(readBlocks(65, 1).endsWith(" 01 10 02 41 02 30 00"));
    // The passwords are readable while they are not locked.
    EXPECT_TRUE(readBlocks(0, 4).endsWith(" 04 10 02 00 02 CA FE BA BE 11 22 33 44"));
    // Beyond the end of a bank.
    EXPECT_EQ(readBlocks(200, 1), "FB 11 3F 83 27");
}

TEST_F(Gen2TagTest, BlockWritesLandInTheirBank)
{
    EXPECT_EQ(writeBlocks(193, hexBytes("A1A2A3A4")), "FB 11 3F 84 00 10 0C " + EpcSpaced);
    EXPECT_EQ(run(request().byteRead(2, gen2::Bank::User, 6)),
              "FB 11 3F 88 00 10 06 A1 A2 A3 A4 00 00");
    // A write of the EPC words changes the number the tag answers to.
    EXPECT_EQ(writeBlocks(66, hexBytes("AABB")), "FB 11 3F 84 00 10 0C " + EpcSpaced);
    EXPECT_EQ(readBlocks(66, 1), "FB 11 3F 83 24 10 0C " + EpcSpaced);
}

TEST_F(Gen2TagTest, AccessAndByteReadOfTheEpcBank)
{
    EXPECT_EQ(run(request().access(AccessPassword).byteRead(4, gen2::Bank::Epc, 12)),
              "FB 11 3F 88 00 10 0C " + EpcSpaced);
    EXPECT_EQ(run(request().access(0x11223345).byteRead(4, gen2::Bank::Epc, 12)), "FB 11 3F 88 22");
}

TEST_F(Gen2TagTest, EraseAndByteBlockOperations)
{
    auto access = [] { return request().access(AccessPassword); };
    EXPECT_EQ(run(access().byteBlockWrite(0, gen2::Bank::User, 2, hexBytes("0102030405060708"))),
              "FB 11 3F 88 00 10 00");
    EXPECT_EQ(run(access()
                      .byteBlockErase(2, gen2::Bank::User, 2)
                      .blockErase(195, 1, 2)
                      .byteRead(0, gen2::Bank::User, 8)),
              "FB 11 3F 88 00 10 08 01 02 00 00 05 06 00 00");
    // Without Access a tag with a password takes no change.
    EXPECT_EQ(run(request().blockErase(192, 1, 2)), "FB 11 3F 88 22");
    EXPECT_EQ(run(request().extendedLock(0x0003, 3, 0x0001)), "FB 11 3F 88 22");
    EXPECT_EQ(run(access().extendedLock(0x0003, 3, 0x0001)), "FB 11 3F 88 00 10 00");
}

TEST_F(Gen2TagTest, PasswordWrittenIntoTheReservedBankIsTheNewPassword)
{
    EXPECT_EQ(run(request().access(AccessPassword).write(2, 2, 2, hexBytes("0A0B0C0D"))),
              "FB 11 3F 88 00 10 00");
    EXPECT_EQ(run(request().access(AccessPassword)), "FB 11 3F 88 22");
    EXPECT_EQ(run(request().access(0x0A0B0C0D)), "FB 11 3F 88 00 10 00");
}

TEST_F(Gen2TagTest, LockedBanksRefuseWrites)
{
    using gen2::LockArea;
    const QByteArray ok = "FB 11 3F 88 00 10 00";
    // Password-locked user memory: written with Access only.
    EXPECT_EQ(
        run(request().access(AccessPassword).lock(gen2::lockPayload(LockArea::User, true, false))),
        ok);
    EXPECT_EQ(writeBlocks(192, hexBytes("1111")), "FB 11 3F 84 83 10 0C " + EpcSpaced);
    EXPECT_EQ(
        run(request().access(AccessPassword).byteWrite(0, gen2::Bank::User, hexBytes("2222"))), ok);
    // Locked for good: no write at all, and the lock stays.
    EXPECT_EQ(
        run(request().access(AccessPassword).lock(gen2::lockPayload(LockArea::User, true, true))),
        ok);
    EXPECT_EQ(
        run(request().access(AccessPassword).byteWrite(0, gen2::Bank::User, hexBytes("3333"))),
        "FB 11 3F 88 83");
    EXPECT_EQ(
        run(request().access(AccessPassword).lock(gen2::lockPayload(LockArea::User, false, false))),
        "FB 11 3F 88 83");
    EXPECT_EQ(run(request().byteRead(0, gen2::Bank::User, 2)), "FB 11 3F 88 00 10 02 22 22");
    // A read-locked access password is no longer read in the open state.
    EXPECT_EQ(run(request()
                      .access(AccessPassword)
                      .lock(gen2::lockPayload(LockArea::AccessPassword, true, false))),
              ok);
    EXPECT_EQ(readBlocks(2, 2), "FB 11 3F 83 24 10 0C " + EpcSpaced);
    EXPECT_EQ(run(request().access(AccessPassword).byteRead(4, gen2::Bank::Reserved, 4)),
              "FB 11 3F 88 00 10 04 11 22 33 44");
}

TEST_F(Gen2TagTest, NxpCommands)
{
    auto access = [] { return request().access(AccessPassword); };
    EXPECT_EQ(run(request().nxpEasAlarm()), "FB 11 3F 88 24");
    EXPECT_EQ(run(access().nxpChangeEas(1).nxpEasAlarm().nxpCalibrate()), "FB 11 3F 88 00 10 00");
    EXPECT_EQ(run(access().nxpReadProtect()), "FB 11 3F 88 00 10 00");
    EXPECT_EQ(run(request().byteRead(0, gen2::Bank::Tid, 2)), "FB 11 3F 88 24");
    EXPECT_EQ(run(request().nxpResetReadProtect(1)), "FB 11 3F 88 22");
    EXPECT_EQ(run(request().nxpResetReadProtect(AccessPassword).byteRead(0, gen2::Bank::Tid, 2)),
              "FB 11 3F 88 00 10 02 E2 80");
}

TEST_F(Gen2TagTest, KillRecordOfTwentyBytes)
{
    const TagFunctionRequest kill = request().kill(KillPassword);
    ASSERT_EQ(kill.data().size(), 20);
    EXPECT_EQ(run(request().kill(0)), "FB 11 3F 88 22");
    EXPECT_EQ(run(kill), "FB 11 3F 88 00 10 00");
    EXPECT_EQ(run(request().byteRead(0, gen2::Bank::Tid, 2)), "FB 11 3F 88 80");
}

} // namespace
