// What the UHF read and write dialogs decide: serial-number bytes, the
// memory selection as the operator works it, and the requests of Read! and
// Write!.

#include "UhfTagDialogModel.h"

#include "ReadWriteDialogChoice.h"
#include "UhfLists.h"

#include <gtest/gtest.h>

namespace {

using transponder::UhfDialogKind;
using transponder::UhfTagDialogModel;
using transponder::UhfTagRequest;
using transponder::UhfTagSettings;

constexpr qint32 OlderUhfReader = 0x2063;
constexpr qint32 Gen2Reader = 0x2185;
// Four bytes, which the password requests below carry right after the leading 01 04.
const QByteArray Password = QByteArray::fromHex("11223344");

// Gives lower-case digits with a space between bytes, so the expected strings in the tables must
// be written the same way.
QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

// Builds a stored record as a dialog would find it on opening. Without the last argument no memory
// area is stored.
UhfTagSettings settings(qint16 tagType, qint16 chip = 0, qint16 start = 0, qint16 count = 1,
                        qint32 quickSelect = UhfTagSettings::NoQuickSelect)
{
    UhfTagSettings s;
    s.TagType = tagType;
    s.ChipType = chip;
    s.StartBlock = start;
    s.NumberOfBlocks = count;
    s.QuickSelect = quickSelect;
    return s;
}

// Finds an area by its text because its position depends on the dialog kind, the tag type and the
// chip. The result can go straight to chooseArea; -1 means the area is not offered.
int areaIndex(const UhfTagDialogModel &m, const QString &name)
{
    const auto &areas = m.shown().areas;
    for (int i = 0; i < areas.size(); ++i)
        if (areas[i].text == name)
            return i;
    return -1;
}

QStringList areaNames(const UhfTagDialogModel &m)
{
    QStringList out;
    for (const auto &e : m.shown().areas)
        out << e.text;
    return out;
}

int chipIndex(const UhfTagDialogModel &m, qint32 chip)
{
    return modUHF::indexOfCode(m.chipTypes(), chip);
}

// The length depends on the tag type: 12 bytes for 16 and 11, 8 for 10 and 14, 6 for 18 and 16 for
// 13. Short EPCs are filled with zeros behind, the others in front, so "AABB" ends up first or
// last.
TEST(UhfSerialNumberBytes, FirstTwelveForEpcsLastBytesForTheOthers)
{
    struct Case
    {
        QString text;
        qint32 tagType;
        QString bytes;
    };
    const QList<Case> cases = {
        // 14 bytes of EPC text: the first 12.
        {"3000112233445566778899AABBCC", 16, "30 00 11 22 33 44 55 66 77 88 99 aa"},
        {"E200", 16, "e2 00 00 00 00 00 00 00 00 00 00 00"},
        {"E200", 11, "e2 00 00 00 00 00 00 00 00 00 00 00"},
        // Others: the last n bytes, filled in front.
        {"0102030405060708090A", 10, "03 04 05 06 07 08 09 0a"},
        {"AABB", 14, "00 00 00 00 00 00 aa bb"},
        {"0102030405060708", 18, "03 04 05 06 07 08"},
        {"01", 13, "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01"},
        {"", 10, "00 00 00 00 00 00 00 00"},
        {"", 16, "00 00 00 00 00 00 00 00 00 00 00 00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(hex(transponder::uhfSerialNumberBytes(c.text, c.tagType)), c.bytes)
            << c.text.toStdString() << " type " << c.tagType;
}

TEST(ReadWriteDialogChoice, UhfReadersGetTheUhfDialogs)
{
    using transponder::ReadWriteDialogs;
    EXPECT_EQ(transponder::readWriteDialogs(Gen2Reader, true), ReadWriteDialogs::Uhf);
    EXPECT_EQ(transponder::readWriteDialogs(OlderUhfReader, false), ReadWriteDialogs::Uhf);
    // For this reader the flag decides between the two other dialogs; the UHF readers above get
    // theirs with either value.
    EXPECT_EQ(transponder::readWriteDialogs(0x2026, true), ReadWriteDialogs::Bus);
    EXPECT_EQ(transponder::readWriteDialogs(0x2026, false), ReadWriteDialogs::Ascii);
}

TEST(UhfReadModel, FirstOpeningShowsTheDefaults)
{
    UhfTagDialogModel m(UhfDialogKind::Read, OlderUhfReader, UhfTagSettings());
    const auto &s = m.shown();
    EXPECT_EQ(m.tagType(), 16);
    EXPECT_EQ(m.chipIndex(), 0); // "---"
    EXPECT_EQ(s.startText, "0");
    // 8 is the read limit of the older reader for tag type 16 and a chip without a limit of its
    // own.
    EXPECT_EQ(s.countMax, 8);
    EXPECT_EQ(s.count, 1);
    EXPECT_TRUE(s.gen2);
    EXPECT_EQ(s.areaIndex, -1);
    // The read dialog lists every area, the TID too.
    EXPECT_EQ(areaNames(m), (QStringList{"Kill Password", "Access Password",
                                         "EPC Electronic Product Code", "PC Protocol Control",
                                         "TID Transponder Identification", "User Memory", "---"}));
}

// In the read dialog, choosing an area changes what is shown and the stored QuickSelect, but not
// the stored start block and count. The write dialog stores all three.
TEST(UhfReadModel, AreaFillsTheBoxesButNotTheSettings)
{
    UhfTagDialogModel m(UhfDialogKind::Read, Gen2Reader, settings(16, 0, 5, 8));
    m.chooseChip(chipIndex(m, 268));
    m.chooseArea(areaIndex(m, "TID Transponder Identification"));
    const auto &s = m.shown();
    EXPECT_EQ(s.startFirst, 128);
    // Chip 268 has a TID area from 128 to 133, hence the count of 6 below.
    EXPECT_EQ(s.startLast, 133);
    EXPECT_EQ(s.startText, "128");
    EXPECT_EQ(s.count, 6);
    // Read! takes the boxes; the record keeps its values until a choice.
    EXPECT_EQ(m.settings().StartBlock, 5);
    EXPECT_EQ(m.settings().NumberOfBlocks, 8);
    EXPECT_EQ(m.settings().QuickSelect, 205);
    // Typing a start block clears the area.
    m.editStartText("12");
    EXPECT_EQ(m.settings().QuickSelect, UhfTagSettings::NoQuickSelect);
    EXPECT_EQ(m.settings().StartBlock, 12);
    EXPECT_EQ(m.shown().areaIndex, -1);
}

// The stored area wins over the stored start 0 and count 32. User memory of chip 268 runs from 192
// to 199, so the count is cut to 8.
TEST(UhfReadModel, StoredAreaAppliesAgainWhenTheListIsBuilt)
{
    UhfTagDialogModel m(UhfDialogKind::Read, Gen2Reader, settings(16, 268, 0, 32, 206));
    EXPECT_EQ(m.shown().areaIndex, areaIndex(m, "User Memory"));
    EXPECT_EQ(m.shown().startText, "192");
    EXPECT_EQ(m.shown().startLast, 199);
    EXPECT_EQ(m.shown().count, 8);
}

TEST(UhfReadModel, Gen2ReaderOffersGen2AloneAndChipLimits)
{
    // Tag type 10 is stored, but a Gen2 reader lists only type 16, and the model moves to that
    // entry.
    UhfTagDialogModel m(UhfDialogKind::Read, Gen2Reader, settings(10));
    ASSERT_EQ(m.tagTypes().size(), 1);
    EXPECT_EQ(m.tagType(), 16);
    EXPECT_EQ(m.shown().countMax, 32);
    m.chooseChip(chipIndex(m, 2059));
    EXPECT_EQ(m.shown().countMax, 40);
    // A stored chip not in the list: no chip chosen.
    UhfTagDialogModel unknown(UhfDialogKind::Read, Gen2Reader, settings(16, 80));
    EXPECT_EQ(unknown.chipIndex(), -1);
}

TEST(UhfReadModel, StartBlockValidity)
{
    UhfTagDialogModel m(UhfDialogKind::Read, OlderUhfReader, settings(16));
    // Valid start blocks run from 0 to 255; empty text is invalid too. Validity follows each edit,
    // including the change from a bad text back to a good one further down.
    for (const auto &[text, valid] : std::vector<std::pair<QString, bool>>{
             {"0", true}, {"255", true}, {"256", false}, {"", false}, {"999", false}}) {
        m.editStartText(text);
        EXPECT_EQ(m.startValid(), valid) << text.toStdString();
    }
    // An invalid text leaves the stored start block alone.
    m.editStartText("77");
    // 300 stays visible as typed but is not stored, so the record still holds 77 from the edit
    // before.
    m.editStartText("300");
    EXPECT_EQ(m.settings().StartBlock, 77);
}

TEST(UhfReadModel, PlainReadCarriesCountTypeStartAndSerial)
{
    UhfTagDialogModel m(UhfDialogKind::Read, Gen2Reader, settings(16));
    m.editStartText("66");
    m.chooseCount(6);
    // The password is only taken when the box is ticked (nullopt: not).
    const UhfTagRequest r = m.readRequest("3000112233445566778899AABBCC", std::nullopt);
    EXPECT_EQ(r.kind, UhfTagRequest::Kind::ReadBlocks);
    EXPECT_EQ(r.caption, "sending command READ BLOCK");
    EXPECT_EQ(r.command.blockCount, 6);
    EXPECT_EQ(r.command.tagType, 16);
    EXPECT_EQ(r.command.firstBlock, 66);
    EXPECT_EQ(hex(r.command.serialNumber), "30 00 11 22 33 44 55 66 77 88 99 aa");

    UhfTagDialogModel isoB(UhfDialogKind::Read, OlderUhfReader, settings(10, 0, 1, 4));
    // Another tag type never uses the password.
    const UhfTagRequest plain = isoB.readRequest("", Password);
    EXPECT_EQ(plain.kind, UhfTagRequest::Kind::ReadBlocks);
    EXPECT_EQ(plain.command.tagType, 10);
    EXPECT_EQ(hex(plain.command.serialNumber), "00 00 00 00 00 00 00 00");
}

// The block number is split into a bank of 64 words and a word, and both address and length are in
// bytes. Block 224 is 3 * 64 + 32, so bank 3, address 32 * 2 = 64 (hex 40) and, for 4 blocks,
// length 8. Block 95 is word 31 of bank 1, address 62 (hex 3e).
TEST(UhfReadModel, ByteReadWithPasswordSplitsBankAndWord)
{
    struct Case
    {
        QString start;
        int count;
        QString record;
    };
    // Access [1, 4, password], then Byte Read [16, address low, high, bank,
    // length].
    const QList<Case> cases = {
        {"224", 4, "10 40 00 03 08"}, {"95", 4, "10 3e 00 01 08"},  {"66", 6, "10 04 00 01 0c"},
        {"192", 1, "10 00 00 03 02"}, {"130", 2, "10 04 00 02 04"},
    };
    for (const Case &c : cases) {
        UhfTagDialogModel m(UhfDialogKind::Read, Gen2Reader, settings(16));
        m.editStartText(c.start);
        m.chooseCount(c.count);
        const UhfTagRequest r = m.readRequest("300833B2DDD9014000000001", Password);
        EXPECT_EQ(r.kind, UhfTagRequest::Kind::TagFunctions);
        EXPECT_EQ(r.caption, "executing READ");
        EXPECT_EQ(r.command.tagType, 16);
        // Stays 12 for every count in the table, so it is not the 2-byte block size of the tag.
        EXPECT_EQ(r.command.blockSize, 12);
        EXPECT_EQ(hex(r.command.serialNumber), "30 08 33 b2 dd d9 01 40 00 00 00 01");
        EXPECT_EQ(hex(r.command.data), "01 04 11 22 33 44 " + c.record) << c.start.toStdString();
    }
}

TEST(UhfWriteModel, WritableAreasOnlyAndTheGridFollowsTheCount)
{
    UhfTagDialogModel m(UhfDialogKind::Write, OlderUhfReader, settings(16, 97));
    // No TID, and chip 97's read-only user memory is not offered.
    EXPECT_EQ(areaNames(m),
              (QStringList{"Kill Password", "Access Password", "EPC Electronic Product Code",
                           "PC Protocol Control", "---"}));
    EXPECT_EQ(m.shown().areaRows.size(), 5);
    EXPECT_EQ(m.shown().blockSize, 2);
    EXPECT_EQ(m.shown().countMax, 16);
    // Five blocks of 2 bytes make 10 bytes of data.
    m.chooseCount(5);
    EXPECT_EQ(m.shown().dataLength, 10);
    // The ISO tags have 8-byte blocks.
    m.chooseTagTypeCode(10);
    EXPECT_EQ(m.shown().blockSize, 8);
    EXPECT_EQ(m.shown().countMax, 4);
    EXPECT_EQ(m.shown().dataLength, 32);
}

// The write dialog stores what the area gives. The count of 20 falls to 8, the size of blocks 192
// to 199, and the data length follows with 16 bytes.
TEST(UhfWriteModel, AreaSetsStartAndCountAndTypingKeepsThem)
{
    UhfTagDialogModel m(UhfDialogKind::Write, Gen2Reader, settings(16, 268, 0, 20));
    m.chooseArea(areaIndex(m, "User Memory"));
    EXPECT_EQ(m.shown().startFirst, 192);
    EXPECT_EQ(m.shown().startLast, 199);
    EXPECT_EQ(m.shown().startText, "192");
    EXPECT_EQ(m.shown().count, 8);
    EXPECT_EQ(m.settings().StartBlock, 192);
    EXPECT_EQ(m.settings().NumberOfBlocks, 8);
    EXPECT_EQ(m.shown().dataLength, 16);
    // Typing a start block drops the chosen area but not the count it brought, so the data already
    // entered keeps its length.
    m.editStartText("194");
    EXPECT_EQ(m.settings().QuickSelect, UhfTagSettings::NoQuickSelect);
    EXPECT_EQ(m.settings().NumberOfBlocks, 8);
    EXPECT_EQ(m.shown().dataLength, 16);
    // A stored area is marked in the list view, not applied again.
    UhfTagDialogModel again(UhfDialogKind::Write, Gen2Reader, settings(16, 268, 3, 2, 206));
    EXPECT_EQ(again.shown().areaIndex, -1);
    // Guards the next line, which uses the row index to reach into the list.
    ASSERT_GE(again.shown().areaRowIndex, 0);
    EXPECT_EQ(again.shown().areaRows[again.shown().areaRowIndex].id, 206);
    EXPECT_EQ(again.shown().startText, "3");
}

TEST(UhfWriteModel, PlainWriteOfIsoB)
{
    UhfTagDialogModel m(UhfDialogKind::Write, OlderUhfReader, settings(10, 0, 1, 4));
    // The grid is always passed at its full size, and the request must take only the part in use.
    // Here that is 4 blocks of 8 bytes, the first 32.
    QByteArray grid(transponder::UhfWriteGridBytes, '\0');
    // Gives every used byte a different value, A0 to BF, so a shifted or swapped block would be
    // noticed.
    for (int i = 0; i < 32; ++i)
        grid[i] = char(0xA0 + i);
    const UhfTagRequest r = m.writeRequest("", grid, std::nullopt);
    EXPECT_EQ(r.kind, UhfTagRequest::Kind::WriteBlocks);
    EXPECT_EQ(r.caption, "sending command WRITE BLOCK(S)");
    EXPECT_EQ(r.command.blockCount, 4);
    EXPECT_EQ(r.command.tagType, 10);
    EXPECT_EQ(r.command.firstBlock, 1);
    EXPECT_EQ(r.command.blockSize, 8);
    EXPECT_EQ(hex(r.command.serialNumber), "00 00 00 00 00 00 00 00");
    EXPECT_EQ(r.command.data, grid.left(32));
    EXPECT_EQ(m.writeData(), grid.left(32));
}

TEST(UhfWriteModel, WriteWithPasswordUsesBlockNumbers)
{
    UhfTagDialogModel m(UhfDialogKind::Write, Gen2Reader, settings(16));
    m.editStartText("66");
    m.chooseCount(6);
    const QByteArray data = QByteArray::fromHex("E28011052000AABBCCDDEEFF");
    const UhfTagRequest r =
        m.writeRequest("300833B2DDD9014000000001", data + QByteArray(68, '\0'), Password);
    EXPECT_EQ(r.kind, UhfTagRequest::Kind::TagFunctions);
    EXPECT_EQ(r.caption, "executing WRITE");
    // Unlike the read with a password, the write does not split the block number: 66 goes out as
    // hex 42, followed by the count 06. Of the 80 bytes handed over, only 6 * 2 = 12 are sent.
    EXPECT_EQ(hex(r.command.data), "01 04 11 22 33 44 02 42 06 02 " + hex(data));
    EXPECT_EQ(m.settings().StartBlock, 66);
    EXPECT_EQ(m.settings().NumberOfBlocks, 6);
}

// Chip 2059 allows 40 blocks: the grid holds their 80 bytes, and a request
// never announces more blocks than the bytes it carries.
TEST(UhfWriteModel, FortyBlocksOfChip2059CarryTheirEightyBytes)
{
    UhfTagDialogModel m(UhfDialogKind::Write, Gen2Reader, settings(16, 2059));
    EXPECT_EQ(m.shown().countMax, 40);
    m.editStartText("192");
    m.chooseCount(40);
    EXPECT_EQ(m.shown().dataLength, 80);
    QByteArray grid(transponder::UhfWriteGridBytes, '\x5A');
    UhfTagRequest r = m.writeRequest("", grid, std::nullopt);
    EXPECT_EQ(r.command.blockCount, 40);
    EXPECT_EQ(r.command.data.size(), 80);
    r = m.writeRequest("", grid, Password);
    // The first six bytes hold the access part with the password. The write part starts at index
    // 6, its first block is at 7 and its count at 8.
    EXPECT_EQ(quint8(r.command.data[8]), 40);
    // Six bytes of access, four bytes in front of the data, and the 80 data bytes.
    EXPECT_EQ(r.command.data.size(), 6 + 4 + 80);
    // Fewer bytes than announced (a short grid): the count follows the data.
    r = m.writeRequest("", grid.left(20), std::nullopt);
    EXPECT_EQ(r.command.blockCount, 10);
    EXPECT_EQ(r.command.data.size(), 20);
}

// The new reader does not list type 10, so the model moves to type 16, and the count limit and
// block size change along with it.
TEST(UhfWriteModel, ReaderChangeRebuildsTheLists)
{
    UhfTagDialogModel m(UhfDialogKind::Write, OlderUhfReader, settings(10));
    EXPECT_EQ(m.tagTypes().size(), 5);
    m.readerChanged(Gen2Reader);
    EXPECT_EQ(m.tagTypes().size(), 1);
    EXPECT_EQ(m.tagType(), 16);
    EXPECT_EQ(m.shown().countMax, 32);
    EXPECT_EQ(m.shown().blockSize, 2);
}

} // namespace
