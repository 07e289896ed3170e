// Requests of reader command 136 byte for byte, the text form of the
// tag-function definitions and the sequence editor's frames.

#include "TagFunctionRequest.h"

#include "CIniFile.h"
#include "ReaderState.h"

#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Turns bytes into spaced upper-case hex, so that a mismatch prints as a readable frame.
QString spaced(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ')).toUpper();
}

// Exactly 12 bytes, the full serial length, so neither padding nor cutting plays a part where it
// is used.
const QByteArray Epc = QByteArray::fromHex("300833B2DDD9014000000001");

TEST(TagFunctionRequestTest, KillOfATwoByteSerialIsTwentyBytes)
{
    const TagFunctionRequest kill = TagFunctionRequest::fromSerialText("E200").kill(0xCAFEBABE);
    const QByteArray data = kill.data();
    ASSERT_EQ(data.size(), 20);
    // Tag type 10 and serial length 0C, then the serial filled up with ten zero bytes in front,
    // then opcode 06, length 04 and the password with its high byte first: 2 + 12 + 6 = 20 bytes.
    EXPECT_EQ(spaced(data), "10 0C 00 00 00 00 00 00 00 00 00 00 E2 00 06 04 CA FE BA BE");
    // Bytes given as bytes are sized the same way; more than 12 keep the
    // first 12.
    EXPECT_EQ(TagFunctionRequest(QByteArray::fromHex("E200")).serial(), data.mid(2, 12));
    // Thirteen bytes go in and the trailing 77 is dropped. Cutting happens at the end, while
    // padding goes to the front.
    EXPECT_EQ(TagFunctionRequest(Epc + "\x77").serial(), Epc);
}

TEST(TagFunctionRequestTest, RecordLayouts)
{
    struct Case
    {
        const char *name;
        // Takes the request by reference, because each call appends its record to that object.
        std::function<void(TagFunctionRequest &)> build;
        const char *record;
    };
    using gen2::Bank;
    // Byte order differs within the table. Passwords go high byte first, but the 16-bit addresses
    // and masks of opcodes 10 to 14 go low byte first: address 0x0104 becomes "04 01". Byte Write
    // takes no length argument; its 02 comes from the two data bytes.
    const QList<Case> cases{
        {"access", [](auto &r) { r.access(0x11223344); }, "01 04 11 22 33 44"},
        {"write", [](auto &r) { r.write(66, 2, 2, QByteArray::fromHex("AABBCCDD")); },
         "02 42 02 02 AA BB CC DD"},
        {"block write", [](auto &r) { r.blockWrite(192, 1, 2, QByteArray::fromHex("0102")); },
         "03 C0 01 02 01 02"},
        {"block erase", [](auto &r) { r.blockErase(193, 3, 2); }, "04 C1 03 02"},
        {"lock", [](auto &r) { r.lock(0x0C020); }, "05 03 0C 02 00"},
        {"kill", [](auto &r) { r.kill(1); }, "06 04 00 00 00 01"},
        {"byte read", [](auto &r) { r.byteRead(0x0104, Bank::User, 4); }, "10 04 01 03 04"},
        {"byte write", [](auto &r) { r.byteWrite(4, Bank::Epc, QByteArray::fromHex("A1A2")); },
         "11 04 00 01 02 A1 A2"},
        {"byte block write",
         [](auto &r) { r.byteBlockWrite(0x0302, Bank::User, 2, QByteArray::fromHex("0A0B0C0D")); },
         "12 02 03 03 04 02 0A 0B 0C 0D"},
        {"byte block erase", [](auto &r) { r.byteBlockErase(8, Bank::Reserved, 4); },
         "13 08 00 00 04"},
        {"extended lock", [](auto &r) { r.extendedLock(0x1234, 0xFF, 0xABCD); },
         "14 34 12 FF CD AB"},
        {"nxp read protect", [](auto &r) { r.nxpReadProtect(); }, "20"},
        {"nxp reset read protect", [](auto &r) { r.nxpResetReadProtect(0xDEADBEEF); },
         "21 04 DE AD BE EF"},
        {"nxp change eas", [](auto &r) { r.nxpChangeEas(1); }, "22 01"},
        {"nxp eas alarm", [](auto &r) { r.nxpEasAlarm(); }, "23"},
        {"nxp calibrate", [](auto &r) { r.nxpCalibrate(); }, "24"},
    };
    for (const Case &c : cases) {
        // A new request for each case, since records would otherwise pile up behind one another.
        TagFunctionRequest r(Epc);
        c.build(r);
        EXPECT_EQ(spaced(r.operations()), c.record) << c.name;
        // The whole request is the two header bytes, the serial and the records, with nothing
        // between or after them.
        EXPECT_EQ(r.data(), "\x10\x0C" + Epc + r.operations()) << c.name;
    }
}

TEST(TagFunctionRequestTest, RecordsFollowEachOtherInOrderOfExecution)
{
    TagFunctionRequest r(Epc);
    r.access(0x11223344).byteRead(4, gen2::Bank::Epc, 12);
    EXPECT_EQ(spaced(r.operations()), "01 04 11 22 33 44 10 04 00 01 0C");
    // The same content as data(), split into fields: 0x10 as the tag type, 0x0C as the block size,
    // and the records without the header.
    const TagCommand c = r.tagCommand();
    EXPECT_EQ(c.tagType, 16);
    EXPECT_EQ(c.blockSize, 12); // the serial length travels in this field
    EXPECT_EQ(c.serialNumber, Epc);
    EXPECT_EQ(c.data, r.operations());
}

TEST(TagFunctionRequestTest, LockPayloadBitsPerArea)
{
    using gen2::LockArea;
    // Mask bits 19-10 and action bits 9-0, one pair each per area.
    EXPECT_EQ(gen2::lockPayload(LockArea::KillPassword, true, false), 0xC0000u | 0x200u);
    // The second flag sets the lower bit of the action pair: mask bits 17-16 give 0x30000, action
    // bit 6 gives 0x040.
    EXPECT_EQ(gen2::lockPayload(LockArea::AccessPassword, false, true), 0x30000u | 0x040u);
    // The first flag sets the upper bit of the pair: mask bits 15-14 give 0xC000, action bit 5
    // gives 0x20.
    EXPECT_EQ(gen2::lockPayload(LockArea::Epc, true, false), 0x0C020u);
    EXPECT_EQ(gen2::lockPayload(LockArea::Tid, true, true), 0x0300Cu);
    // The mask pair is set even with both flags off, so the tag is told to set the area's bits to
    // 00 and not to leave them as they are.
    EXPECT_EQ(gen2::lockPayload(LockArea::User, false, false), 0x00C00u);
    TagFunctionRequest r(Epc);
    // The 20 payload bits fill three bytes from the left, with four zero bits at the end: 0x0C020
    // becomes 0C 02 00.
    r.lock(gen2::lockPayload(LockArea::Epc, true, false));
    EXPECT_EQ(spaced(r.operations()), "05 03 0C 02 00");
}

TEST(TagFunctionDefinitionTest, DefaultDefinitionsByteForByte)
{
    QTemporaryDir dir;
    // The directory is new and empty, so no stored header can replace the built-in one.
    const CIniFile ini(dir.path() + "/tavro.ini");
    const QList<TagFunctionDefinition> all = modTagFunctions::defaultDefinitions(ini);
    const QList<TagFunctionDefinition> expected{
        {8, "CMD,88,TT,10,Len,0C,SNR,000000000000000000000000"},
        {1, "OPC=Access,01,Len,04,Pwd,00000000"},
        {2, "OPC=Write,02,Adr,00,NOB,01,Size,01,Data,00"},
        {3, "OPC=Block Write,03,Adr,00,NOB,01,Size,01,Data,00"},
        {4, "OPC=Block Erase,04,Adr,00,NOB,01,Size,01"},
        {5, "OPC=Lock,05,Len,03,Payload,000000"},
        {6, "OPC=Kill,06,Len,04,Password,00000000"},
        {16, "OPC=Byte Read,10,ADR (Byte address 16 bit LSByte first),0000,Bank (0-PWD 1-EPC "
             "2-TID 3-USER),01,Len (number of bytes),01"},
        {17, "OPC=Byte Write,11,ADR (Byte address 16 bit LSByte first),0000,Bank (0-PWD 1-EPC "
             "2-TID 3-USER),00,Len (number of bytes),01,Data,00"},
        {18, "OPC=Byte Block Write,12,ADR (Byte address 16 bit LSByte first),0000,Bank (0-PWD "
             "1-EPC 2-TID 3-USER),00,Len (number of bytes),02,BytesBlock (number of bytes per "
             "block),02,Data,0000"},
        {19, "OPC=Byte Block Erase,13,ADR (Byte address 16 bit LSByte first),0000,Bank (0-PWD "
             "1-EPC 2-TID 3-USER),00,Len (number of bytes),02"},
        {20, "OPC=Extended Lock,14,ADR Mask (2 bytes LSByte first),0000,Bank ,FF,LockStatus (2 "
             "bytes LSByte first),0000"},
        {32, "OPC=NXP Read Protect,20"},
        {33, "OPC=NXP Reset Read Protect,21,Len,04,Password,00000000"},
        {34, "OPC=NXP Change EAS,22,Enable,00"},
        {35, "OPC=NXP EAS Alarm,23"},
        {36, "OPC=NXP Calibrate,24"},
    };
    // Must stop the test on a mismatch, because the loop below indexes the result by the expected
    // list's length.
    ASSERT_EQ(all.size(), 17);
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(all[i].itemData, expected[i].itemData) << i;
        // Compared as std::string so that a failure prints readable text.
        EXPECT_EQ(all[i].text.toStdString(), expected[i].text.toStdString()) << i;
    }
    // The built-in operations' item data is their opcode.
    for (const TagFunctionDefinition &d : modTagFunctions::builtInDefinitions())
        EXPECT_EQ(d.fields().first().contents.toInt(nullptr, 16), d.itemData) << d.itemData;
}

TEST(TagFunctionDefinitionTest, HeaderOverrideFromTheIniFile)
{
    QTemporaryDir dir;
    CIniFile ini(dir.path() + "/tavro.ini");
    // The key "(clear list)" holds the header. Its text replaces the default as a whole, while the
    // item data stays 8.
    ini.WriteString("TagFunctionsOpCodes", "(clear list)", "CMD,89,TT,10");
    EXPECT_EQ(modTagFunctions::headerDefinition(ini), "CMD,89,TT,10");
    EXPECT_EQ(modTagFunctions::defaultDefinitions(ini).first(),
              (TagFunctionDefinition{8, "CMD,89,TT,10"}));
}

TEST(TagFunctionDefinitionTest, TextFormKeepsBlanksAndParentheses)
{
    const auto rows = TagFunctionDefinition::parse(
        "OPC=Byte Read,10,ADR (Byte address 16 bit LSByte first),0000,Bank ,FF");
    // Text is cut at commas and taken in pairs of name and value. Nothing is trimmed, so "Bank "
    // keeps its trailing blank and join() can give back the same text.
    EXPECT_EQ(rows, (QList<TagFunctionField>{{"OPC=Byte Read", "10"},
                                             {"ADR (Byte address 16 bit LSByte first)", "0000"},
                                             {"Bank ", "FF"}}));
    EXPECT_EQ(TagFunctionDefinition::join(rows),
              "OPC=Byte Read,10,ADR (Byte address 16 bit LSByte first),0000,Bank ,FF");
    // A name without its value, an empty text.
    EXPECT_EQ(TagFunctionDefinition::parse("A,01,B"),
              (QList<TagFunctionField>{{"A", "01"}, {"B", ""}}));
    // No text gives no rows, not one empty row.
    EXPECT_TRUE(TagFunctionDefinition::parse("").isEmpty());
    // Two commas make three empty pieces: one full pair, and a third name whose value is missing.
    EXPECT_EQ(TagFunctionDefinition::parse(",,"), (QList<TagFunctionField>{{"", ""}, {"", ""}}));
}

TEST(TagFunctionDefinitionTest, SequenceFrames)
{
    const auto header =
        TagFunctionDefinition::parse("CMD,88,TT,10,Len,0C,SNR,300833B2DDD9014000000001");
    // The header rows alone: command 0x88 with the 14 header bytes.
    const auto frame = modTagFunctions::frameFromRows(header);
    // The frame is optional and is dereferenced below, so the test must stop here if there is
    // none.
    ASSERT_TRUE(frame);
    // The first byte of the joined digits becomes the command and is left out of the data, which
    // starts at the tag type.
    EXPECT_EQ(frame->command, 0x88);
    EXPECT_EQ(frame->data, "\x10\x0C" + Epc);
    // With a Byte Read whose length row lost a digit: a "0" is appended.
    auto rows = header;
    rows << TagFunctionDefinition::parse("OPC=Byte Read,10,ADR,0401,Bank,03,Len,4");
    const auto read = modTagFunctions::frameFromRows(rows);
    ASSERT_TRUE(read);
    // Skips the 14 header bytes. The digits 10, 0401, 03 and 4 are joined before they are cut into
    // bytes, so the lone 4 goes out as 40, not 04.
    EXPECT_EQ(spaced(read->data.mid(14)), "10 04 01 03 40");
    // The names play no part; no digits at all send nothing.
    EXPECT_FALSE(modTagFunctions::frameFromRows({{"CMD", ""}, {"x", ""}}));
    EXPECT_FALSE(modTagFunctions::frameFromRows({}));
}

} // namespace
