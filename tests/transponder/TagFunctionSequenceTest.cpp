// The Gen2 sequence editor's rows without its window (insertion point,
// blocks, odd digit counts, templates, user operations) and the kill
// settings and request.

#include "TagFunctionSequence.h"

#include "CIniFile.h"
#include "KillTag.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using transponder::TagFunctionSequence;

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ')).toUpper();
}

QStringList fields(const TagFunctionSequence &s)
{
    QStringList out;
    for (const auto &row : s.rows())
        out << row.field;
    return out;
}

class SequenceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ini = std::make_unique<CIniFile>(dir.path() + "/tavro.ini");
        load();
    }
    void load()
    {
        s = TagFunctionSequence();
        s.loadOpcodeLists(*ini);
        s.startNewSequence();
    }
    // Appends the operation with that item data where the insertion row
    // puts it.
    void add(qint32 itemData) { ASSERT_TRUE(s.appendOpcode(itemData)); }
    int rowOf(const QString &field, int from = 0) const
    {
        for (int r = from; r < s.rowCount(); ++r)
            if (s.rows()[r].field == field)
                return r;
        return -1;
    }

    QTemporaryDir dir;
    std::unique_ptr<CIniFile> ini;
    TagFunctionSequence s;
};

TEST_F(SequenceTest, NewSequenceIsTheHeaderWithSnrShownAndSendsTheHeaderBytes)
{
    EXPECT_EQ(fields(s), (QStringList{"CMD", "TT", "Len", "SNR"}));
    EXPECT_EQ(s.selectedRow(), 3);
    EXPECT_EQ(s.insertionRow(), 3);
    EXPECT_TRUE(s.rows()[0].bold);
    EXPECT_FALSE(s.rows()[3].bold);
    EXPECT_EQ(s.rows()[2].mark, 4);
    const auto frame = s.frame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->command, 0x88);
    EXPECT_EQ(hex(frame->data), "10 0C 00 00 00 00 00 00 00 00 00 00 00 00");
    // The list: "Access" chosen, the headings do nothing.
    EXPECT_EQ(s.opcodeEntries()[s.initialOpcodeIndex()].text, "Access");
    EXPECT_EQ(s.opcodeEntries().size(), 18);
    EXPECT_EQ(s.opcodeEntries()[1].itemData, 0);
    ASSERT_TRUE(s.appendOpcode(0));
    EXPECT_EQ(s.rowCount(), 4);
}

TEST_F(SequenceTest, InsertionPointTable)
{
    // Header, Access (rows 4-6), Kill (rows 7-9): append each in turn.
    add(1);
    EXPECT_EQ(fields(s).mid(4), (QStringList{"OPC=Access", "Len", "Pwd"}));
    EXPECT_EQ(s.selectedRow(), 6);
    add(6);
    EXPECT_EQ(s.rowCount(), 10);
    struct Case
    {
        int insertionRow;
        int position;
        bool within;
    };
    const Case cases[] = {
        {3, 4, true},   // SNR row: before the first operation
        {0, 4, true},   // any header row
        {4, 4, true},   // "OPC=" row of an operation that is not last: before it
        {5, 7, true},   // a field of the first operation: before the next one
        {7, 7, true},   // "OPC=" row of the last operation: before it
        {9, 10, false}, // a field of the last operation
    };
    for (const Case &c : cases) {
        s.setCurrentRow(c.insertionRow);
        EXPECT_EQ(s.insertPosition(c.insertionRow), c.position) << c.insertionRow;
        EXPECT_EQ(s.insertsWithin(), c.within) << c.insertionRow;
    }
    // The header alone: append after it.
    s.startNewSequence();
    EXPECT_EQ(s.insertPosition(3), 4);
    EXPECT_FALSE(s.insertsWithin());

    // An operation without fields that is the very last row: appended after.
    add(1);
    add(32);
    ASSERT_EQ(s.rows().last().field, "OPC=NXP Read Protect");
    s.setCurrentRow(s.rowCount() - 1);
    add(35);
    EXPECT_EQ(fields(s).mid(4), (QStringList{"OPC=Access", "Len", "Pwd", "OPC=NXP Read Protect",
                                             "OPC=NXP EAS Alarm"}));
    // With the insertion row on SNR, a new operation goes before row 4.
    s.setCurrentRow(3);
    add(6);
    EXPECT_EQ(s.rows()[4].field, "OPC=Kill");
    EXPECT_EQ(s.rows()[7].field, "OPC=Access");
    // A vanished insertion row appends.
    s.setCurrentRow(4);
    s.select(s.rowCount() - 1);
    s.eraseLine();
    s.setCurrentRow(s.rowCount() + 3);
    EXPECT_EQ(s.insertionRow(), -1);
    add(5);
    EXPECT_EQ(s.rows()[s.rowCount() - 3].field, "OPC=Lock");
}

TEST_F(SequenceTest, EraseBlockRemovesExactlyOneBlock)
{
    add(1);
    add(2);
    add(6);
    const QStringList before = fields(s);
    // Any field of Write removes Write's five rows.
    for (const char *field : {"OPC=Write", "NOB", "Data"}) {
        SCOPED_TRACE(field);
        load();
        add(1);
        add(2);
        add(6);
        s.select(rowOf(field));
        s.eraseBlock(rowOf(field));
        EXPECT_EQ(fields(s), QStringList(before.mid(0, 7) + before.mid(12)));
        EXPECT_EQ(s.insertionRow(), -1);
    }
    // A header row removes the four header rows.
    s.eraseBlock(2);
    EXPECT_EQ(fields(s).first(), "OPC=Access");
    EXPECT_EQ(s.rowCount(), 6);
    // Erase single line.
    s.select(1);
    s.eraseLine();
    EXPECT_EQ(fields(s), (QStringList{"OPC=Access", "Pwd", "OPC=Kill", "Len", "Password"}));
    // Rows from a template carry no mark: the block reaches from the first
    // row to the end.
    s.startNewSequence();
    add(1);
    s.saveTemplate(*ini, "t");
    s.loadTemplate(*ini, "t");
    s.eraseBlock(5);
    EXPECT_EQ(s.rowCount(), 0);
    EXPECT_FALSE(s.frame());
}

TEST_F(SequenceTest, OddDigitCountsShiftTheFollowingBytes)
{
    add(1);
    // Three digits in SNR.
    s.select(3);
    s.setSelectedContents("ABC");
    const auto frame = s.frame();
    ASSERT_TRUE(frame);
    // The Access record shifted by half a byte, a "0" appended at the end.
    EXPECT_EQ(hex(frame->data), "10 0C AB C0 10 40 00 00 00 00");
    // The editor's cleaning: "1g2h" gives 1020, lower case goes up.
    EXPECT_EQ(TagFunctionSequence::cleanHex("1g2h"), "1020");
    EXPECT_EQ(TagFunctionSequence::cleanHex("e2ff"), "E2FF");
    s.setSelectedContents("1g2h");
    EXPECT_EQ(s.rows()[3].contents, "1020");
    // Showing a row normalises contents that came from a definition.
    ini->WriteString("TagFunctionsOpCodes", "odd", "OPC=Odd,7x,Val,ab");
    load();
    add(100);
    s.select(4);
    EXPECT_EQ(s.editSelectedField(), "70");
    EXPECT_EQ(s.rows()[4].contents, "70");
    EXPECT_EQ(s.rows()[5].contents, "ab");
}

TEST_F(SequenceTest, UserOperationsFromTheIniFile)
{
    ini->WriteString("TagFunctionsOpCodes", "(clear list)", "CMD,89,TT,10,Len,0C,SNR,00");
    ini->WriteString("TagFunctionsOpCodes", "my read", "OPC=My Read,10,ADR,0400,Bank,03,Len,04");
    ini->WriteString("TagFunctionsOpCodes", "single", "OPC=Single,2A");
    ini->WriteString("TagFunctionsOpCodes", "broken", "no comma here");
    load();
    const auto &entries = s.opcodeEntries();
    ASSERT_EQ(entries.size(), 18 + 4);
    EXPECT_EQ(entries[18], (transponder::OpcodeEntry{TagFunctionSequence::UserHeading, 0}));
    EXPECT_EQ(entries[19], (transponder::OpcodeEntry{"my read", 100}));
    EXPECT_EQ(entries[20], (transponder::OpcodeEntry{"single", 101}));
    EXPECT_EQ(entries[21], (transponder::OpcodeEntry{"broken", 102}));
    // The header came from the file.
    EXPECT_EQ(fields(s), (QStringList{"CMD", "TT", "Len", "SNR"}));
    EXPECT_EQ(s.frame()->command, 0x89);
    add(100);
    add(101);
    EXPECT_EQ(s.rows().last(), (transponder::SequenceRow{"OPC=Single", "2A", true, 0}));
    EXPECT_EQ(hex(s.frame()->data), "10 0C 00 10 04 00 03 04 2A");
    // A definition without a comma inserts nothing and names itself.
    QString invalid;
    EXPECT_FALSE(s.appendOpcode(102, &invalid));
    EXPECT_EQ(invalid, "no comma here");
    EXPECT_EQ(s.rowCount(), 4 + 4 + 1);
    // "(clear list)" from the list starts again.
    add(8);
    EXPECT_EQ(fields(s), (QStringList{"CMD", "TT", "Len", "SNR"}));
    // Without a section there is no user heading.
    QTemporaryDir other;
    CIniFile empty(other.path() + "/tavro.ini");
    TagFunctionSequence plain;
    plain.loadOpcodeLists(empty);
    EXPECT_EQ(plain.opcodeEntries().size(), 18);
}

TEST_F(SequenceTest, TemplatesRoundTripAndLoadRowsZeroToFifty)
{
    add(1);
    s.select(6);
    s.setSelectedContents("11223344");
    s.saveTemplate(*ini, "with access");
    EXPECT_EQ(ini->GetString("WriteEpcGen2-Template with access", "Field1", ""), "CMD");
    EXPECT_EQ(ini->GetString("WriteEpcGen2-Template with access", "Contents7", ""), "11223344");
    EXPECT_EQ(ini->GetString("WriteEpcGen2-Template with access", "Field0", "none"), "none");
    s.startNewSequence();
    s.loadTemplate(*ini, "with access");
    EXPECT_EQ(fields(s), (QStringList{"CMD", "TT", "Len", "SNR", "OPC=Access", "Len", "Pwd"}));
    EXPECT_TRUE(s.rows()[4].bold);
    EXPECT_FALSE(s.rows()[0].bold);
    EXPECT_FALSE(s.rows()[0].mark);
    EXPECT_EQ(s.selectedRow(), 0);
    EXPECT_EQ(hex(s.frame()->data), "10 0C 00 00 00 00 00 00 00 00 00 00 00 00 01 04 11 22 33 44");

    // A template of 60 rows loads back rows 1 to 50; saving a shorter one
    // under the same name leaves no rows of the longer one behind.
    s.startNewSequence();
    for (int i = 0; i < 14; ++i)
        add(1);
    ASSERT_EQ(s.rowCount(), 46);
    add(2);
    add(2);
    add(2);
    ASSERT_GE(s.rowCount(), 60);
    s.saveTemplate(*ini, "long");
    s.loadTemplate(*ini, "long");
    EXPECT_EQ(s.rowCount(), 50);
    s.startNewSequence();
    s.saveTemplate(*ini, "long");
    s.loadTemplate(*ini, "long");
    EXPECT_EQ(s.rowCount(), 4);
    // Names without regard to case, in file order.
    ini->WriteString("writeepcgen2-template other", "Field1", "CMD");
    EXPECT_EQ(TagFunctionSequence::templateNames(*ini),
              (QStringList{"with access", "long", "other"}));
}

TEST_F(SequenceTest, SelectionMovesWithinTheRows)
{
    s.select(0);
    EXPECT_FALSE(s.moveSelection(-1));
    EXPECT_TRUE(s.moveSelection(+1));
    EXPECT_EQ(s.selectedRow(), 1);
    s.select(3);
    EXPECT_FALSE(s.moveSelection(+1));
    EXPECT_EQ(s.selectedRow(), 3);
}

TEST(KillTagTest, SettingsLoadAndSaveNeverWriteThePassword)
{
    QTemporaryDir dir;
    CIniFile ini(dir.path() + "/tavro.ini");
    modKillTag::KillTagSettings s;
    // No built-in password: the entry starts empty.
    modKillTag::loadKillTagSettings(ini, s);
    EXPECT_TRUE(s.killTagConfirm);
    EXPECT_FALSE(s.killTagShowSuccess);
    EXPECT_FALSE(s.killTagAutoRefresh);
    EXPECT_EQ(s.killPassword, "");
    const struct
    {
        const char *stored;
        const char *password;
    } cases[] = {{"1234", "00001234"}, {"CAFEBABE99", "CAFEBABE"}, {"A1B2C3D4", "A1B2C3D4"}};
    for (const auto &c : cases) {
        ini.WriteString("KillTag", "PassWord", c.stored);
        modKillTag::loadKillTagSettings(ini, s);
        EXPECT_EQ(s.killPassword, c.password) << c.stored;
    }
    s.killPassword = "DEADBEEF";
    s.killTagShowSuccess = true;
    s.killTagConfirm = false;
    modKillTag::saveKillTagSettings(ini, s);
    EXPECT_EQ(ini.GetString("KillTag", "PassWord", ""), "A1B2C3D4");
    EXPECT_EQ(ini.GetString("KillTag", "ShowSuccess", ""), "-1");
    EXPECT_EQ(ini.GetString("KillTag", "Confirm", ""), "0");
    ini.DeleteKey("KillTag", "PassWord");
    modKillTag::saveKillTagSettings(ini, s);
    EXPECT_EQ(ini.GetString("KillTag", "PassWord", "none"), "none");
}

TEST(KillTagTest, SerialAndPasswordSizing)
{
    EXPECT_EQ(modKillTag::killSerialOf("E200"), "00000000000000000000E200");
    EXPECT_EQ(modKillTag::killSerialOf("300833B2DDD9014000000001"), "300833B2DDD9014000000001");
    EXPECT_EQ(modKillTag::killSerialOf("AB300833B2DDD9014000000001"), "300833B2DDD9014000000001");
    EXPECT_EQ(hex(modKillTag::passwordBytes("1234")), "00 00 12 34");
    EXPECT_EQ(hex(modKillTag::passwordBytes("CAFEBABE")), "CA FE BA BE");
    EXPECT_EQ(modKillTag::passwordText(QByteArray::fromHex("0a0b0c0d")), "0A0B0C0D");
    modKillTag::KillTagSettings s;
    s.killSerial = modKillTag::killSerialOf("E200");
    s.killPassword = "CAFEBABE";
    EXPECT_EQ(hex(modKillTag::buildKillFrame(s)),
              "10 0C 00 00 00 00 00 00 00 00 00 00 E2 00 06 04 CA FE BA BE");
    // No password given: the Gen2 default, all zero.
    s.killPassword.clear();
    EXPECT_EQ(hex(modKillTag::buildKillFrame(s)).right(23), "E2 00 06 04 00 00 00 00");
}

} // namespace
