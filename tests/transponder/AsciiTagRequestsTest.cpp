/*
 * Checks by tables how a choice in the read or write lists becomes an ASCII request text, and how
 * it is stored in the settings record. Choices go in as list positions, with -1 for no entry and
 * an empty optional for no tag type; the result is an empty optional when no request can be built.
 * Reading and writing differ in how they count blocks and in when the serial number is added, so
 * each has its own tables. The functions are called with plain values and need no device.
 */
#include "AsciiTagRequests.h"

#include "modDevProps.h"

#include <gtest/gtest.h>

namespace {

using namespace transponder;

constexpr int AsciiSerial = 16;
constexpr qint32 HfReader = 0x2026;

// The block list: position 0 is "serial No", position p the block p - 1.
int blockPosition(int block)
{
    return block + 1;
}

TEST(AsciiTagRequests, ReadTexts)
{
    // A row holds the selection, the register byte and serial length of the reader, and the text
    // expected; an empty text means that no request is built.
    struct Case
    {
        AsciiReadCommand command;
        int blockPosition;
        int countPosition;
        std::optional<qint16> tagType;
        QString serial;
        // The register byte whose SnrBit or AntiCollisionBit puts the serial number into standard
        // and multiple reads.
        quint8 byte2;
        // The serial text is cut or filled with "0" to this many characters: "12345" becomes
        // "1234500000" for 10.
        int serialLength;
        std::optional<QString> text;
    };
    // A standard read is N, block, tag type and count, so block 3, type 4 and count position 11
    // give N, 03, 04 and C, since position 11 means 12 blocks. Position 15 means 16 blocks and
    // gives the two digits 10. With a serial number, that follows the count.
    const Case cases[] = {
        // Simple reads: the list position, not the entry's text, gives the block.
        {AsciiReadCommand::Simple, 0, 1, 0, QString(), 0, AsciiSerial, "L@0"},
        {AsciiReadCommand::Simple, blockPosition(5), 1, 0, QString(), 0, AsciiSerial, "L05"},
        {AsciiReadCommand::Simple, blockPosition(255), 1, 0, QString(), 0, AsciiSerial, "LFF"},
        // The simple read takes no serial number, whatever the register says.
        {AsciiReadCommand::Simple, 1, 1, 0, "E004", SnrBit, AsciiSerial, "L00"},
        {AsciiReadCommand::Simple, -1, 1, 0, QString(), 0, AsciiSerial, std::nullopt},
        // Standard reads: the count in hexadecimal without leading zeros.
        {AsciiReadCommand::Standard, blockPosition(3), 11, 4, QString(), 0, AsciiSerial, "N0304C"},
        {AsciiReadCommand::Standard, blockPosition(3), 1, 4, QString(), 0, AsciiSerial, "N03042"},
        {AsciiReadCommand::Standard, blockPosition(0), 15, 1, QString(), 0, AsciiSerial, "N000110"},
        // "serial No" with SNR: the serial filled up to 16 characters with "0".
        {AsciiReadCommand::Standard, 0, 0, 0, "E00401", SnrBit, AsciiSerial,
         "N@0001E004010000000000"},
        // Anticollision alone addresses by serial number too; a longer text is cut.
        {AsciiReadCommand::Standard, blockPosition(2), 0, 4, "E0040100123456789ABC",
         AntiCollisionBit, AsciiSerial, "N02041E004010012345678"},
        // The 10-digit LF reader's serial numbers.
        {AsciiReadCommand::Standard, 1, 0, 1, "12345", SnrBit, 10, "N000111234500000"},
        {AsciiReadCommand::Standard, -1, 0, 4, QString(), 0, AsciiSerial, std::nullopt},
        {AsciiReadCommand::Standard, 1, 0, std::nullopt, QString(), 0, AsciiSerial, std::nullopt},
        // Multiple reads: block and count play no part.
        {AsciiReadCommand::Multiple, blockPosition(7), 5, 1, "E004", 0, AsciiSerial, "M01"},
        {AsciiReadCommand::Multiple, -1, -1, 4, "E004", SnrBit | AntiCollisionBit, AsciiSerial,
         "M04E004000000000000"},
        {AsciiReadCommand::Multiple, 1, 0, std::nullopt, QString(), 0, AsciiSerial, std::nullopt},
    };
    for (const Case &c : cases) {
        AsciiReadSelection s;
        s.command = c.command;
        s.blockPosition = c.blockPosition;
        s.countPosition = c.countPosition;
        s.tagTypeCode = c.tagType;
        s.serialText = c.serial;
        // Compares whole optionals, so a row without a text fails if any text, even an empty one,
        // is returned.
        EXPECT_EQ(asciiReadText(s, c.byte2, c.serialLength), c.text)
            << c.text.value_or("(nothing)").toStdString();
    }
}

TEST(AsciiTagRequests, ReadCommandFieldAndEnabling)
{
    // 0, 1 and 2 are the known field values; 7 and -1 show that others fall back to the simple
    // read.
    EXPECT_EQ(asciiReadCommand(0), AsciiReadCommand::Simple);
    EXPECT_EQ(asciiReadCommand(1), AsciiReadCommand::Standard);
    EXPECT_EQ(asciiReadCommand(2), AsciiReadCommand::Multiple);
    EXPECT_EQ(asciiReadCommand(7), AsciiReadCommand::Simple);
    EXPECT_EQ(asciiReadCommand(-1), AsciiReadCommand::Simple);

    using E = AsciiReadEnabling;
    // The last flag depends on the two lowest bits of the byte, but not for a simple read: 0x03
    // leaves it false here, while 0x01 and 0x02 set it for the other commands.
    EXPECT_EQ(asciiReadEnabling(AsciiReadCommand::Simple, 0x03), (E{true, false, false, false}));
    EXPECT_EQ(asciiReadEnabling(AsciiReadCommand::Standard, 0x00), (E{true, true, true, false}));
    EXPECT_EQ(asciiReadEnabling(AsciiReadCommand::Standard, 0x01), (E{true, true, true, true}));
    EXPECT_EQ(asciiReadEnabling(AsciiReadCommand::Multiple, 0x02), (E{false, false, true, true}));
    // Other bits of the byte do not count.
    EXPECT_EQ(asciiReadEnabling(AsciiReadCommand::Multiple, 0xFC), (E{false, false, true, false}));
}

TEST(AsciiTagRequests, ReadChoiceIsStoredAsTheReadSettingsHoldIt)
{
    TagOpSettings record;
    AsciiReadSelection s;
    s.command = AsciiReadCommand::Multiple;
    s.blockPosition = 4;
    s.countPosition = 11;
    s.tagTypeCode = 5;
    s.serialIndex = 2;
    storeAsciiReadChoice(s, record);
    // The block is stored as its list position, 4, which stands for block 3 because "serial No"
    // takes position 0.
    EXPECT_EQ(record.BlockNumber, 4);
    // The count is stored as a number of blocks and not as a position: 11 becomes 12. The write
    // choice keeps the position instead.
    EXPECT_EQ(record.BlockCount, 12);
    EXPECT_EQ(record.TagType, 5);
    EXPECT_EQ(record.serialIndex, 2);
    // The same number that asciiReadCommand() turns back into Multiple.
    EXPECT_EQ(record.readCommand, 2);
    // Without a tag-type entry the stored code stays.
    s.tagTypeCode.reset();
    storeAsciiReadChoice(s, record);
    EXPECT_EQ(record.TagType, 5);
}

TEST(AsciiTagRequests, WriteTexts)
{
    struct Case
    {
        const char *what;
        qint32 deviceType;
        // The write list has no "serial No" entry, so the position is the block itself: 4 gives
        // "04".
        int blockPosition;
        // Position 0 means one block, and -1, no choice, also counts as one.
        int countPosition;
        std::optional<qint16> tagType;
        QString data;
        // When set, the data is text that is first turned into code-page bytes: "AB" becomes 4142.
        // Otherwise it is taken as hex digits.
        bool showAscii;
        bool eightBytes;
        // Writing takes the serial number for this option or for the register's anticollision bit;
        // the register's SnrBit alone does not add it.
        bool snr;
        quint8 byte2;
        QString serial;
        std::optional<QString> text;
    };
    // Fills the four digits "1122" up to 16, which is one block of 8 bytes or two blocks of 4.
    const QString twelveZeros(12, QLatin1Char('0'));
    // The data always fills the chosen blocks exactly, cut or padded with zeros on the right.
    // Twelve blocks of 4 bytes are 48 bytes or 96 digits, hence "AA" and 94 zeros. The count
    // stands there as decimal 12, where a read would send C. A 5-byte block takes 10 digits, so
    // "31" gets eight zeros.
    const Case cases[] = {
        {"8-byte blocks, count 1", HfReader, 4, 0, 4, "1122", false, true, false, 0, QString(),
         "W04041" + QStringLiteral("1122") + twelveZeros},
        {"4-byte blocks, count 2", HfReader, 4, 1, 4, "1122", false, false, false, 0, QString(),
         "W04042" + QStringLiteral("1122") + twelveZeros},
        {"count 12 in decimal", HfReader, 0, 11, 1, "AA", false, false, false, 0, QString(),
         "W000112AA" + QString(94, QLatin1Char('0'))},
        {"text to code-page bytes", HfReader, 1, 0, 4, "AB", true, false, false, 0, QString(),
         "W01041" + QStringLiteral("41420000")},
        {"Windows-1252", HfReader, 1, 0, 4, QStringLiteral("\u00e9\u20ac"), true, false, false, 0,
         QString(), "W01041" + QStringLiteral("E9800000")},
        {"data cut from the right", HfReader, 2, 0, 4, "0102030405060708", false, false, false, 0,
         QString(), "W0204101020304"},
        {"the 10-digit LF reader: 5-byte blocks", modDevProps::TypeLf10ByteBlocks, 0, 0, 1, "31",
         false, true, false, 0, QString(), "W000113100000000"},
        {"0x203C takes 8 or 4", modDevProps::TypeBoj90, 0, 0, 0x48, "31", false, true, false, 0,
         QString(), "W004813100000000000000"},
        {"anticollision without SNR: the serial", HfReader, 4, 0, 4, "11", false, false, false,
         AntiCollisionBit, "E00401", "W04041E004010000000000" + QStringLiteral("11000000")},
        {"SNR box: the serial", HfReader, 4, 0, 4, "11", false, false, true, 0, "E00401",
         "W04041E004010000000000" + QStringLiteral("11000000")},
        {"SNR bit of the register alone: no serial", HfReader, 4, 0, 4, "11", false, false, false,
         SnrBit, "E00401", "W04041" + QStringLiteral("11000000")},
        {"no count chosen: one block", HfReader, 4, -1, 4, "", false, false, false, 0, QString(),
         "W04041" + QStringLiteral("00000000")},
        {"no block", HfReader, -1, 0, 4, "11", false, false, false, 0, QString(), std::nullopt},
        {"no tag type", HfReader, 0, 0, std::nullopt, "11", false, false, false, 0, QString(),
         std::nullopt},
    };
    for (const Case &c : cases) {
        AsciiWriteSelection s;
        s.blockPosition = c.blockPosition;
        s.countPosition = c.countPosition;
        s.tagTypeCode = c.tagType;
        s.dataText = c.data;
        s.showAscii = c.showAscii;
        s.eightByteOption = c.eightBytes;
        s.snrOption = c.snr;
        s.serialText = c.serial;
        // Every row is built with 16 serial characters, the 10-digit reader's too, whose row sends
        // no serial number. The row's name is printed on failure because several rows expect
        // similar texts.
        EXPECT_EQ(asciiWriteText(s, c.deviceType, c.byte2, AsciiSerial), c.text) << c.what;
    }
}

TEST(AsciiTagRequests, WriteChoiceIsStoredAsListPositions)
{
    TagOpSettings record;
    AsciiWriteSelection s;
    s.blockPosition = 4;
    s.countPosition = 1;
    s.tagTypePosition = 3;
    s.tagTypeCode = 3;
    s.dataText = QStringLiteral("1122");
    s.serialIndex = -1;
    s.blockSizeChoice = 12;
    s.autoFill = 1;
    storeAsciiWriteChoice(s, record);
    EXPECT_EQ(record.BlockNumber, 4);
    // Remains the list position, so 1 stands for two blocks here, while the read record would hold
    // 2.
    EXPECT_EQ(record.BlockCount, 1);
    EXPECT_EQ(record.TagType, 3);
    EXPECT_EQ(record.dataText, "1122");
    EXPECT_EQ(record.serialIndex, -1);
    EXPECT_EQ(record.BlockSize, 12);
    EXPECT_EQ(record.AutoFillDataBlocks, 1);
    s.blockSizeChoice.reset();
    // Set to a value other than the 12 stored before, so the check can tell a field left alone
    // from one written again.
    record.BlockSize = 2;
    storeAsciiWriteChoice(s, record);
    EXPECT_EQ(record.BlockSize, 2);

    // 12 and 1 are kept as they are; 3 and 0 are not accepted and become 8.
    EXPECT_EQ(asciiBlockSizeSetting(12), 12);
    EXPECT_EQ(asciiBlockSizeSetting(1), 1);
    EXPECT_EQ(asciiBlockSizeSetting(3), 8);
    EXPECT_EQ(asciiBlockSizeSetting(0), 8);
}

TEST(AsciiTagRequests, DataCapacityOfTextEntry)
{
    struct Case
    {
        qint32 deviceType;
        // The text of the count entry and not its position, so "2" means two blocks; it may be
        // empty.
        QString countText;
        std::optional<qint16> tagType;
        bool eightBytes;
        int capacity;
    };
    // The capacity is blocks times bytes per block: "2" with 8-byte blocks gives 16. Type 4
    // ignores the 8-byte option, so "3" gives 12, and an empty count there gives 4 times 4. The
    // two special readers come out at 5 in their rows, even with an empty count or with "7".
    const Case cases[] = {
        {HfReader, "2", 5, true, 16},  // INFINEON, 8-byte blocks
        {HfReader, "2", 5, false, 8},  // INFINEON, 4-byte blocks
        {HfReader, "3", 4, true, 12},  // SLI: always 4 bytes
        {HfReader, "2", 0, true, 8},   // "all"
        {HfReader, "", 4, false, 16},  // no count: 4 blocks
        {HfReader, "2", 20, false, 2}, // other codes: one character a block
        {HfReader, "2", std::nullopt, false, 2},
        {modDevProps::TypeLf10ByteBlocks, "1", 1, false, 5},
        {modDevProps::TypeLf10ByteBlocks, "", 1, false, 5},
        {modDevProps::TypeBoj90, "7", 0x48, true, 5},
    };
    for (const Case &c : cases)
        EXPECT_EQ(asciiDataCapacity(c.deviceType, c.countText, c.tagType, c.eightBytes), c.capacity)
            << c.deviceType << " " << c.countText.toStdString();
}

} // namespace
