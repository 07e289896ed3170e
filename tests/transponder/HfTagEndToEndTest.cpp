// The read and write requests of the HF dialogs through the real bus control
// over TCP to the device simulator: what the simulator receives is checked
// byte for byte.

#include "HfTagRequests.h"
#include "TagSecurity.h"
#include "WriteTemplates.h"

#include "CIniFile.h"
#include "OneReaderSim.h"
#include "ReaderRig.h"
#include "SimTcpConnection.h"
#include "Simulator.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace kelvosim;
using transponder::TagOpSettings;

namespace {

// The device type decides the block size and the choice lists. This one takes blocks of 4 or 8
// bytes, in contrast to the types 0x2036 and 0x203C further down.
constexpr qint32 HfReader = 0x2026;
// Tag data arrive under this message number, not under 131, the code of the read command that asks
// for them. Write, lock and AFI are awaited under their own command codes.
constexpr int ReplyTagData = 65;

// A request built from dialog choices goes through rig.commands or rig.sender and over TCP into
// the simulator, whose recorder keeps the frames. Tests wait for the reply first and read the
// recorder afterwards, so that the frame has arrived by then.
class HfTagEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LinkConfig link;
        link.name = QStringLiteral("tcp");
        link.kind = LinkKind::TcpServer;
        // Port 0 lets the system pick a free port, so test runs side by side do not collide.
        link.port = 0;
        SimConfig config = testsupport::oneReaderConfig(link);
        TagConfig sli;
        sli.name = QStringLiteral("sli");
        sli.type = 4;
        // The stored serial has eight bytes with a leading 00. The tests type it without that byte
        // and expect the request to put it back in front.
        sli.uid = QByteArray::fromHex("00E00401020304AA");
        sli.blockSize = 4;
        sli.blockCount = 28;
        // With blocks of four bytes, A1A2A3A4 is block 5 and B1B2B3B4 is block 6; the blocks
        // before them are zero.
        sli.memory =
            QByteArray::fromHex("0000000000000000000000000000000000000000A1A2A3A4B1B2B3B4");
        config.devices[0].tags.push_back(sli);
        TagConfig icode;
        icode.name = QStringLiteral("icode");
        icode.type = 1;
        icode.uid = QByteArray::fromHex("1122334455667788");
        icode.blockSize = 8;
        config.devices[0].tags.push_back(icode);
        sim = std::make_unique<Simulator>(config);
        QString error;
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // simulator or a connection.
        ASSERT_TRUE(sim->start(&error)) << error.toStdString();
        // Hands each message number with its error code to the reader state. It is hooked up
        // before the connection is made, so the first reply is already noted.
        QObject::connect(&rig.dc, &KelvoComm::MessageReceived, [this](int msg) {
            rig.state.noteBusReply(quint8(msg), quint8(rig.dc.rxERR()));
        });
        rig.state.identity.deviceType = HfReader;
        rig.wait.setServices({.host = &rig.desk, .windows = &rig.desk});
        ASSERT_TRUE(connection.connect(*sim));
    }

    // Command code and data of each frame the simulator received.
    QStringList receivedCommands()
    {
        QStringList out;
        for (const RecordEntry &e : sim->recorder().frames(RecordEntry::Direction::Received)) {
            // start, destination, source, command ... CRC (2), stop.
            const QByteArray f = e.frame;
            // Four bytes stand before the data and three after them. A shorter frame would be
            // indexed past its end or give mid() a negative length.
            if (f.size() < 7)
                continue;
            // The command code is written in decimal and the data in lower-case hex, as in "131:
            // 03 04 05 ...".
            out << QStringLiteral("%1: %2")
                       .arg(quint8(f[3]))
                       .arg(QString::fromLatin1(f.mid(4, f.size() - 7).toHex(' ')));
        }
        return out;
    }

    // Members are destroyed from the last to the first: the connection goes before the rig whose
    // dc it refers to, and the simulator goes last.
    std::unique_ptr<Simulator> sim;
    ReaderRig rig{0};
    SimTcpConnection connection{rig.dc};
};

TEST_F(HfTagEndToEnd, ReadOfThreeSliBlocksSendsCountTypeBlockAndSerial)
{
    transponder::ReadSelection choice;
    choice.blockPosition = 5;
    // A position in the list, counted from 0, so position 2 means three blocks. The frame and the
    // record both carry 3.
    choice.countPosition = 2;
    choice.tagTypeCode = 4;
    choice.serialText = QStringLiteral("E00401020304AA");
    choice.serialIndex = -1;
    TagOpSettings record;
    const auto request = transponder::readRequest(rig.commands, HfReader, choice, record);
    ASSERT_TRUE(request);
    rig.commands.busReadTag(*request);
    EXPECT_EQ(rig.wait.waitReplyMatch(2.0, ReplyTagData, -1), 0);

    // In order: count 03, tag type 04, first block 05, then the serial. Its seven typed bytes are
    // padded in front to eight.
    EXPECT_EQ(receivedCommands(), QStringList{"131: 03 04 05 00 e0 04 01 02 03 04 aa"});
    EXPECT_EQ(record.TagType, 4);
    EXPECT_EQ(record.BlockNumber, 5);
    EXPECT_EQ(record.BlockCount, 3);
    EXPECT_EQ(record.serialIndex, -1);
}

TEST_F(HfTagEndToEnd, WritePadsShortDataInFrontToBlocksTimesBlockSize)
{
    transponder::WriteSelection choice;
    choice.blockText = QStringLiteral("4");
    // Position 1 means two blocks, and the eight-byte option gives them 16 bytes in all. The three
    // bytes typed are therefore sent behind 13 zero bytes.
    choice.countPosition = 1;
    choice.tagTypePosition = 1;
    choice.tagTypeCode = 1;
    choice.serialText = QStringLiteral("1122334455667788");
    choice.dataText = QStringLiteral("112233");
    choice.eightByteOption = true;
    TagOpSettings record;
    const TagCommand request = transponder::writeRequest(rig.commands, HfReader, choice, record);
    rig.commands.busWriteTag(request);
    EXPECT_EQ(rig.wait.waitReplyMatch(2.0, 132, 0), 0);

    // The head is count 02, tag type 01, block 04 and block size 08, followed by the serial and
    // the 16 data bytes.
    EXPECT_EQ(receivedCommands(), QStringList{"132: 02 01 04 08 11 22 33 44 55 66 77 88 "
                                              "00 00 00 00 00 00 00 00 00 00 00 00 00 11 22 33"});
    EXPECT_EQ(record.TagType, 1);
    // Here the record holds the chosen list position 1, not the two blocks that were sent. The
    // record of a read holds the count itself.
    EXPECT_EQ(record.BlockCount, 1);
    EXPECT_EQ(record.BlockNumber, 4);
    EXPECT_EQ(record.dataText, "112233");
}

TEST_F(HfTagEndToEnd, LockAnsweredNoSendsNothingYesSendsTheLock)
{
    transponder::LockSelection choice;
    choice.mode = transponder::LockMode::Lock;
    choice.blockPosition = 12;
    choice.tagTypeCode = 4;
    choice.serialText = QStringLiteral("E00401020304AA");
    QStringList asked;
    int answer = MsgBox::No;
    // answer is captured by reference, so changing the variable later changes the reply of this
    // same presenter.
    const MsgBox::Presenter ask = [&](const QString &text, const QString &title, int) {
        asked << title + " | " + text;
        return answer;
    };
    TagOpSettings record;
    // After "No" the call returns false, but the record is filled in all the same: block 12 and
    // tag type 4 are kept.
    EXPECT_FALSE(transponder::sendLock(rig.commands, rig.sender, choice, ask, record));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith("LOCK block | Warning !\r\n"));
    EXPECT_TRUE(asked[0].endsWith("\r\n\r\nDo you want to lock block 12 ?"));
    EXPECT_EQ(record.BlockNumber, 12);
    EXPECT_EQ(record.TagType, 4);

    choice.blockPosition = 6;
    answer = MsgBox::Yes;
    EXPECT_TRUE(transponder::sendLock(rig.commands, rig.sender, choice, ask, record));
    EXPECT_EQ(rig.wait.waitReplyMatch(2.0, 134, -1), 0);
    // The status query is sent as read command 131 for one block. For tag type 1 its block byte is
    // 02, although block 6 is still chosen.
    choice.mode = transponder::LockMode::GetStatus;
    choice.tagTypeCode = 1;
    EXPECT_TRUE(transponder::sendLock(rig.commands, rig.sender, choice, ask, record));
    rig.wait.waitForReply(2.0);
    // The list holds each frame received since the start, so it also proves that the refused lock
    // of block 12 sent nothing.
    EXPECT_EQ(receivedCommands(), (QStringList{"134: 01 04 06 00 e0 04 01 02 03 04 aa",
                                               "131: 01 01 02 00 e0 04 01 02 03 04 aa"}));
}

TEST_F(HfTagEndToEnd, AfiOfTypeFourSendsCodeSerialAndPosition)
{
    transponder::AfiSelection choice;
    choice.tagTypeCode = 4;
    choice.serialText = QStringLiteral("E00401020304AA");
    choice.afiPosition = 7;
    TagOpSettings record;
    // The presenter is left empty, as this path puts no question to the user. The frame is the
    // type code, the eight-byte serial and the chosen position.
    transponder::sendAfi(rig.commands, rig.sender, choice, {}, record);
    EXPECT_EQ(rig.wait.waitReplyMatch(2.0, 135, 0), 0);
    EXPECT_EQ(receivedCommands(), QStringList{"135: 04 00 e0 04 01 02 03 04 aa 07"});
    EXPECT_EQ(record.TagType, 4);

    const QStringList afi = transponder::afiList();
    // One entry for each byte value, as three decimal digits. Position and value are equal, which
    // is why position 7 can go out as 07.
    ASSERT_EQ(afi.size(), 256);
    EXPECT_EQ(afi[7], "007");
    EXPECT_EQ(afi.back(), "255");
}

TEST(HfWriteRequest, FourByteBlocksAndLfReadersChangeTheBlockSize)
{
    EXPECT_EQ(transponder::writeBlockSize(HfReader, false), 4);
    EXPECT_EQ(transponder::writeBlockSize(HfReader, true), 8);
    // The last two device types use five-byte blocks whether or not the eight-byte option is set.
    EXPECT_EQ(transponder::writeBlockSize(0x2036, true), 5);
    EXPECT_EQ(transponder::writeBlockSize(0x203C, false), 5);
}

TEST(HfWriteRequest, AsciiTextLimitFollowsTagTypeAndCount)
{
    using transponder::writeTextLimit;
    // The limit is blocks times characters per block. Type 6 follows the eight-byte option (2 x 4
    // or 2 x 8), while type 1 stays at four, so 3 blocks give 12 even with the option set. Type 20
    // takes 16 a block, type 16 just one, and an empty count is taken as one block.
    EXPECT_EQ(writeTextLimit(6, HfReader, "2", false), 8); // EM, 2 four-byte blocks
    EXPECT_EQ(writeTextLimit(6, HfReader, "2", true), 16);
    EXPECT_EQ(writeTextLimit(1, HfReader, "3", true), 12);
    EXPECT_EQ(writeTextLimit(20, HfReader, "1", false), 16);
    EXPECT_EQ(writeTextLimit(1, 0x2036, "", false), 5);
    EXPECT_EQ(writeTextLimit(1, 0x2036, "1", false), 5);
    EXPECT_EQ(writeTextLimit(1, 0x203C, "1", false), 5);
    EXPECT_EQ(writeTextLimit(16, HfReader, "3", false), 3);
    EXPECT_EQ(writeTextLimit(1, HfReader, "", false), 4);
}

TEST(HfWriteRequest, MifareBlockListSkipsSectorTrailers)
{
    const auto list = transponder::mifareBlockList();
    // Of the blocks 0 to 63, the 16 sector trailers (3, 7, up to 63) and block 0 are left out: 64
    // - 16 - 1 = 47.
    ASSERT_EQ(list.size(), 47);
    QStringList texts;
    for (const auto &e : list)
        texts << e.text;
    EXPECT_EQ(texts.mid(0, 6), (QStringList{"1", "2", "4", "5", "6", "8"}));
    EXPECT_EQ(texts.back(), "62");
    EXPECT_FALSE(texts.contains("3"));
    EXPECT_FALSE(texts.contains("7"));
    EXPECT_FALSE(texts.contains("63"));
    // Position and block number drift apart after the first trailer, so callers must use itemData
    // and not the index: index 2 is block 4.
    EXPECT_EQ(list[2].itemData, 4);
}

TEST(WriteTemplatesTest, FixtureSectionGivesValidEntriesInFileOrder)
{
    QTemporaryDir dir;
    CIniFile ini(dir.path() + "/tavro.ini");
    // The fields are name, start block, count, tag type and data. A line with fewer than five is
    // dropped, as "Short" and the empty one show; spaces round a number are ignored, and so is a
    // sixth field.
    ini.WriteString("WriteTemplates", "1", "Test,4,2,1,0011223344556677");
    ini.WriteString("WriteTemplates", "2", "Short,4,2,1");
    ini.WriteString("WriteTemplates", "x", "");
    ini.WriteString("WriteTemplates", "3", "More, 7 ,1,20,AABB,ignored");
    const auto table = modTagTemplates::loadTemplates(ini);
    ASSERT_EQ(table.size(), 2);
    EXPECT_EQ(table[0].name, "Test");
    EXPECT_EQ(table[0].startBlock, 4);
    EXPECT_EQ(table[0].count, 2);
    EXPECT_EQ(table[0].tagType, 1);
    EXPECT_EQ(table[0].data, "0011223344556677");
    EXPECT_EQ(table[1].name, "More");
    EXPECT_EQ(table[1].startBlock, 7);
    EXPECT_EQ(table[1].tagType, 20);
    EXPECT_EQ(table[1].data, "AABB");
}

TEST(WriteTemplatesTest, TemplateFillsDataBlockCountAndTagType)
{
    // applyTemplate looks up the template's values in the lists the window offers and returns
    // positions in them, so the lists are built here from the same sources, reduced to texts and
    // codes.
    QStringList blocks;
    for (const auto &e : mox::blockNumberList(HfReader))
        blocks << e.text;
    QStringList counts;
    for (const auto &e : mox::blockCountList(HfReader, 0))
        counts << e.text;
    QList<int> codes;
    for (const auto &e : mox::tagTypeList({HfReader, 0, false}, true))
        codes << e.itemData;
    const auto entry = modTagTemplates::parseTemplate("Test,4,2,1,0011223344556677");
    ASSERT_TRUE(entry);
    const auto result = modTagTemplates::applyTemplate(*entry, blocks, counts, codes);
    ASSERT_TRUE(std::holds_alternative<TemplateChoice>(result));
    const auto &choice = std::get<TemplateChoice>(result);
    EXPECT_EQ(choice.data, "0011223344556677");
    EXPECT_EQ(blocks[choice.blockPosition], "4");
    EXPECT_EQ(counts[choice.countPosition], "2");
    EXPECT_EQ(codes[choice.tagTypePosition], 1); // "ICODE"

    // One value missing from its list is enough to fail: the result then holds the error text in
    // place of a TemplateChoice, never a half-filled choice.
    WriteTemplate tooMany = *entry;
    tooMany.count = 40; // the count list runs to 9
    const auto failed = modTagTemplates::applyTemplate(tooMany, blocks, counts, codes);
    ASSERT_TRUE(std::holds_alternative<QString>(failed));
    EXPECT_TRUE(std::get<QString>(failed).endsWith(
        "in procedure lbWriteTemplates_DblClick of Formular frmWrite"));
}

} // namespace
