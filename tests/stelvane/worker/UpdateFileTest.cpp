// Update files: how a line becomes a boot-loader record, and reading a file
// record by record with its limits.

#include "UpdateFile.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace updatefile;

TEST(UpdateFile, ALineDecodesToItsBytesOrToNone)
{
    const std::pair<const char *, const char *> cases[] = {
        {"3F 01 ; the start", "3F01"},
        {"3f,02:00-10 aa", "3F020010AA"},
        {"T:500", ""},
        {"T:500 3F 01", "3F01"},
        {"T 3F", "3F"}, // a T without colon is passed over
        {"3F0", ""},    // the last digit has no partner
        {"3F 0 1", ""},
        {"; only a comment", ""},
        {"", ""},
        {"xyz 12", "12"},
    };
    for (const auto &[text, hex] : cases)
        EXPECT_EQ(DecodeUpdateLine(QByteArray(text)), QByteArray::fromHex(hex)) << text;

    // The capacity bounds the bytes; the output always ends with a 0 byte.
    uint8_t out[3] = {0xEE, 0xEE, 0xEE};
    EXPECT_EQ(DecodeUpdateLine(out, "11 22 33 44", 3), 2);
    EXPECT_EQ(out[0], 0x11);
    EXPECT_EQ(out[1], 0x22);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(DecodeUpdateLine(out, "11", 0), 0);
}

TEST(UpdateFile, TheReaderSkipsEmptyLinesAndRefusesAnOverLongOne)
{
    QByteArray file = "; update file\r\n\r\n3F 01\r\nT:20\n3F 02 00 10 AB\r\n";
    file += QByteArray(MaxLineChars, '1') + "\r\n"; // exactly the limit: a record
    file += QByteArray(MaxLineChars + 2, '2') + "\r\n";
    file += "3F 03\r\n";
    QBuffer buffer(&file);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    UpdateFileReader reader(buffer);
    QByteArray record;
    ASSERT_EQ(reader.NextRecord(&record), UpdateFileReader::Record);
    EXPECT_EQ(record, QByteArray::fromHex("3F01"));
    ASSERT_EQ(reader.NextRecord(&record), UpdateFileReader::Record);
    EXPECT_EQ(record, QByteArray::fromHex("3F020010AB"));
    ASSERT_EQ(reader.NextRecord(&record), UpdateFileReader::Record);
    EXPECT_EQ(record.size(), MaxLineChars / 2);
    EXPECT_EQ(reader.NextRecord(&record), UpdateFileReader::LineTooLong)
        << "refused, not cut into pieces";

    QByteArray tail = "3F 01\r\n; end";
    QBuffer second(&tail);
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    UpdateFileReader rest(second);
    ASSERT_EQ(rest.NextRecord(&record), UpdateFileReader::Record);
    EXPECT_EQ(rest.NextRecord(&record), UpdateFileReader::EndOfFile);
    EXPECT_EQ(rest.position(), tail.size());
}

TEST(UpdateFile, TheReaderTellsTheLineOfEachRecordAndOfAFault)
{
    // A line of exactly the limit ends in CR LF: its line feed belongs to it.
    QByteArray file = "; head\r\n3F 01 00 00\r\n" + QByteArray(MaxLineChars, '1') + "\r\n\r\n" +
                      "3F 02\r\n" + QByteArray(MaxLineChars + 1, '2') + "\n";
    QBuffer buffer(&file);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    UpdateFileReader reader(buffer);
    QByteArray record;
    ASSERT_EQ(reader.NextRecord(&record), UpdateFileReader::Record);
    EXPECT_EQ(reader.line(), 2);
    ASSERT_EQ(reader.NextRecord(&record), UpdateFileReader::Record);
    EXPECT_EQ(reader.line(), 3);
    ASSERT_EQ(reader.NextRecord(&record), UpdateFileReader::Record);
    EXPECT_EQ(record, QByteArray::fromHex("3F02"));
    EXPECT_EQ(reader.line(), 5);
    EXPECT_EQ(reader.NextRecord(&record), UpdateFileReader::LineTooLong);
    EXPECT_EQ(reader.line(), 6);

    // A carriage return just at the limit inside a longer line: the line
    // is refused whole, not cut there.
    QByteArray crInside = "3F 01\n" + QByteArray(MaxLineChars, '1') + "\r22\r\n";
    QBuffer inside(&crInside);
    ASSERT_TRUE(inside.open(QIODevice::ReadOnly));
    UpdateFileReader cut(inside);
    ASSERT_EQ(cut.NextRecord(&record), UpdateFileReader::Record);
    EXPECT_EQ(cut.NextRecord(&record), UpdateFileReader::LineTooLong);
    EXPECT_EQ(cut.line(), 2);

    // A device that fails at its first line: a read error there, never the
    // end of the file.
    struct Failing : QIODevice
    {
        qint64 readData(char *, qint64) override { return -1; }
        qint64 writeData(const char *, qint64) override { return -1; }
        bool isSequential() const override { return true; }
        qint64 bytesAvailable() const override { return 1; }
    } failing;
    ASSERT_TRUE(failing.open(QIODevice::ReadOnly));
    UpdateFileReader broken(failing);
    EXPECT_EQ(broken.NextRecord(&record), UpdateFileReader::FileError);
    EXPECT_EQ(broken.line(), 1);
}
