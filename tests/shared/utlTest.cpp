/*
 * Checks the conversion, text, path and lookup helpers of utl and the word and byte helpers of
 * modDataTypes against fixed inputs and expected results. Where a helper has many edge cases, a
 * table of them runs through one loop that streams the failing input into the message; the rest
 * are single assertions. The tests share no variables and don't depend on their order. The path
 * test is the one that writes to disk, in a directory it gets from freshDir.
 */
#include "utl.h"
#include "modDataTypes.h"

#include "TestSupport.h"
#include "UserPaths.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QObject>
#include <QPointer>

#include <gtest/gtest.h>

using testsupport::bytes;

// Mode 2 pads with zeros after the text, mode 1 before it, and mode 3 adds none. Text that is too
// long keeps its first bytes ("AB" at length 1 gives 0x41), and length 0 keeps the whole text. For
// hex input the length counts bytes, not digits: "1234" at length 4 is two zeros and then 0x12,
// 0x34.
TEST(utl, StringToBytesPadsOrCuts)
{
    const struct
    {
        const char *text;
        bool isHex;
        qint16 length;
        qint16 padMode;
        QByteArray expected;
    } cases[] = {
        {"AB", false, 4, 2, bytes({0x41, 0x42, 0, 0})},
        {"AB", false, 4, 1, bytes({0, 0, 0x41, 0x42})},
        {"AB", false, 4, 3, bytes({0x41, 0x42})},
        {"AB", false, 1, 1, bytes({0x41})},
        {"AB", false, 0, 1, bytes({0x41, 0x42})},
        {"", false, 2, 1, bytes({0, 0})},
        {"1234", true, 4, 1, bytes({0, 0, 0x12, 0x34})}, // a kill password
        {"ABC", true, 0, 1, bytes({0xAB, 0x0C})},
    };
    for (const auto &c : cases)
        EXPECT_EQ(utl::stringToBytes(QString::fromLatin1(c.text), c.isHex, c.length, c.padMode),
                  c.expected)
            << c.text << " " << c.length << " " << c.padMode;
}

// The length counts hex digits here, so 8 gives four bytes. Pairs are taken from the right end:
// "123" gives 0x23 and then 0x01, and positions the text doesn't reach become zero bytes. A pair
// that isn't hex counts as 0 too, as "zz12" shows.
TEST(utl, HexToBytesLeastSignificantFirst)
{
    const struct
    {
        const char *text;
        qint16 length;
        QByteArray expected;
    } cases[] = {
        {"12345678", 8, bytes({0x78, 0x56, 0x34, 0x12})},
        {"1234", 8, bytes({0x34, 0x12, 0, 0})},
        {"8A", 4, bytes({0x8A, 0})},
        {"123", 4, bytes({0x23, 0x01})},
        {"12345", 4, bytes({0x45, 0x23})}, // the first digit is not used
        {"", 0, QByteArray()},
        {"zz12", 4, bytes({0x12, 0})},
    };
    for (const auto &c : cases)
        EXPECT_EQ(utl::hexToBytesLsbFirst(QString::fromLatin1(c.text), c.length), c.expected)
            << c.text;

    // Pairs start at the left here, so the odd digit of "ABC" stands alone at the end as 0x0C.
    // Empty text still gives one zero byte.
    EXPECT_EQ(utl::hexToBytes(u"ABC"), bytes({0xAB, 0x0C}));
    EXPECT_EQ(utl::hexToBytes(u""), bytes({0}));
}

TEST(utl, TextHelpers)
{
    // The width is exact: a longer text is cut to its first characters.
    EXPECT_EQ(utl::zeroPadToWidth(u"12345", 3), "123");
    EXPECT_EQ(utl::zeroPadToWidth(u"7", 3), "007");
    // Characters that aren't hex digits turn into 0 instead of being dropped, so the length stays
    // the same.
    EXPECT_EQ(utl::sanitizeHex(u"1g-F"), "100F");
    EXPECT_EQ(utl::sanitizeHex(u"ab"), "AB");
    // Control characters become dots. 0x80 comes out as the euro sign, as in Windows code page
    // 1252, where Latin-1 would give a control character.
    EXPECT_EQ(utl::bytesToPrintable(bytes({0x41, 0x0D, 0x42, 0x80})), "A.B\u20ac");
    EXPECT_EQ(utl::bytesToHexDelimited(bytes({0x01, 0xA0}), u" "), "01 A0");
    EXPECT_EQ(utl::bytesToHexDelimited(bytes({0x0F}), u", "), "0F");
    EXPECT_EQ(utl::bytesToCString(bytes({0x41, 0x42, 0x00, 0x43})), "AB");
    // No zero byte ends this text, so the limit of 2 does the cutting.
    EXPECT_EQ(utl::bytesToCString(bytes({0x41, 0x42, 0x43}), 2), "AB");
    EXPECT_EQ(utl::iif(true, "a", "b"), "a");
    EXPECT_EQ(utl::iif(false, "a", "b"), "b");
}

TEST(utl, KeyFilterLetsDigitsAndControlKeysThrough)
{
    // 8, 13 and 27 are the ASCII codes of backspace, carriage return and escape.
    for (qint16 key : {qint16('5'), qint16('0'), qint16('9'), qint16(8), qint16(13), qint16(27)}) {
        // The filter rejects a key by writing 0 to its argument, so it works on a copy and the
        // original stays for the comparison.
        qint16 k = key;
        utl::digitKeyFilter(k);
        EXPECT_EQ(k, key);
    }
    for (qint16 key : {qint16('A'), qint16(' '), qint16('-'), qint16('.')}) {
        qint16 k = key;
        utl::digitKeyFilter(k);
        EXPECT_EQ(k, 0) << key;
    }
}

TEST(utl, ValueAfterKeyReadsARoundedNumber)
{
    const struct
    {
        const char *text;
        const char *key;
        qint32 expected;
    } cases[] = {
        {"port=2101;", "port=", 2101},
        {"port=2101;", "Port=", -7}, // case-sensitive: the default
        {"a=1 b=2 a=3", "a=", 1},    // first occurrence
        {"x= \t\n-12abc", "x=", -12},
        {"x=2 1 0", "x=", 210}, // blanks inside are skipped
        {"x=0.5", "x=", 0},     // halves to even
        {"x=1.5", "x=", 2},
        {"x=2.5", "x=", 2},
        {"x=-2.5", "x=", -2},
        {"x=2.51", "x=", 3},
        {"x=1e3", "x=", 1000},
        {"x=1.5D1", "x=", 15},
        {"x=7e", "x=", 7},
        {"x=abc", "x=", 0},
        {"x=", "x=", 0},
        {"x=.", "x=", 0},
        {"x=99999999999", "x=", INT32_MAX},
        {"x=-1e999999999", "x=", INT32_MIN},
        {"x=1e-999999999", "x=", 0},
        {"x=0.000000000000000000000000000000000000000000000001e48", "x=", 1},
    };
    // The default -7 comes back when the key is not found. A key found without a number after it
    // gives 0, and a value outside 32 bits stops at the nearest limit.
    for (const auto &c : cases)
        EXPECT_EQ(utl::valueAfterKey(QString::fromLatin1(c.text), QString::fromLatin1(c.key), -7),
                  c.expected)
            << c.text << " / " << c.key;
}

TEST(utl, PathsTakeBothSeparators)
{
    EXPECT_EQ(utl::pathOfFile(u"C:\\a\\b.txt"), "C:\\a\\");
    EXPECT_EQ(utl::fileNameOf(u"C:\\a\\b.txt"), "b.txt");
    // The last separator of either kind ends the path, and it stays part of the path.
    EXPECT_EQ(utl::pathOfFile(u"/a/b\\c.txt"), "/a/b\\");
    EXPECT_EQ(utl::fileNameOf(u"/a/b.txt"), "b.txt");
    EXPECT_EQ(utl::pathOfFile(u"b.txt"), "");
    EXPECT_EQ(utl::fileNameOf(u"b.txt"), "b.txt");

    EXPECT_TRUE(utl::appPath().endsWith(u'/'));
    EXPECT_FALSE(utl::appPath().endsWith(QStringLiteral("//")));
    EXPECT_EQ(utl::appPath(), userpaths::programDir() + u'/');

    const QString dir = testsupport::freshDir(QStringLiteral("utlFileExists"));
    QFile f(dir + QStringLiteral("/present.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(utl::fileExists(dir + QStringLiteral("/present.txt")));
    EXPECT_TRUE(utl::fileExists(dir + QStringLiteral("\\present.txt")));
    // A directory does not count as a file.
    EXPECT_FALSE(utl::fileExists(dir));
    EXPECT_FALSE(utl::fileExists(dir + QStringLiteral("/absent.txt")));
    EXPECT_FALSE(utl::fileExists(QString()));
}

TEST(utl, LongsAndUnsignedCompare)
{
    // Most significant byte first: 0x80000001 as a signed 32-bit value is -2147483647.
    EXPECT_EQ(utl::bytesToLong(0x80, 0, 0, 1), -2147483647);
    EXPECT_EQ(utl::bytesToLong(0x12, 0x34, 0x56, 0x78), 0x12345678);
    quint8 b3, b2, b1, b0;
    utl::longToBytes(-1, b3, b2, b1, b0);
    EXPECT_EQ(bytes({b3, b2, b1, b0}), bytes({0xFF, 0xFF, 0xFF, 0xFF}));
    utl::longToBytes(0x12345678, b3, b2, b1, b0);
    EXPECT_EQ(utl::bytesToLong(b3, b2, b1, b0), 0x12345678);

    // Read as unsigned, -1 is 0xFFFFFFFF and so greater than 1.
    EXPECT_EQ(utl::compareUnsigned(-1, 1), 1);
    EXPECT_EQ(utl::compareUnsigned(1, -1), -1);
    EXPECT_EQ(utl::compareUnsigned(5, 5), 0);
    EXPECT_EQ(utl::compareUnsigned(INT32_MIN, INT32_MAX), 1);
    EXPECT_EQ(utl::compareUnsigned(-2, -1), -1);
}

TEST(modDataTypes, WordsAndBytes)
{
    EXPECT_EQ(modDataTypes::byteToInt(255), -1);
    EXPECT_EQ(modDataTypes::byteToInt(127), 127);
    EXPECT_EQ(modDataTypes::byteToInt(128), -128);
    EXPECT_EQ(modDataTypes::loWordSigned(0x0001FFFF), -1);
    EXPECT_EQ(modDataTypes::loWordSigned(0x00017FFF), 0x7FFF);
    EXPECT_EQ(modDataTypes::hiWord(qint32(0xFFFF0000)), -1);
    EXPECT_EQ(modDataTypes::hiWord(0x12340000), 0x1234);
    // The low word comes first. Its sign must not spread: -1 may fill the lower 16 bits only, or
    // the 1 above them would be lost.
    EXPECT_EQ(modDataTypes::makeLong(-1, 1), 0x0001FFFF);
    EXPECT_EQ(modDataTypes::makeLong(0, -1), qint32(0xFFFF0000));
    // Least significant byte first, the reverse of utl::bytesToLong.
    EXPECT_EQ(modDataTypes::makeLongFromBytes(0x01, 0x02, 0x03, 0x04), 0x04030201);
    EXPECT_EQ(modDataTypes::makeLongFromBytes(0xFE, 0xFF, 0xFF, 0xFF), -2);
    EXPECT_EQ(modDataTypes::hiByte(0x1234), 0x12);
    EXPECT_EQ(modDataTypes::loByte(0x1234), 0x34);
    EXPECT_EQ(modDataTypes::loByte(-1), 0xFF);
    // The high byte comes first and the result is unsigned: 0xFFFE is 65534.
    EXPECT_EQ(modDataTypes::bytesToVariantLong(0xFF, 0xFE), 65534);
}

// Key 3 is still in the map after the delete, but its QPointer has become null, so finding the key
// is not enough for an element to exist.
TEST(utl, ControlArrayItemExistsOnlyForLiveElements)
{
    QMap<qint16, QPointer<QObject>> menu;
    QObject first;
    menu.insert(1, &first);
    auto *removed = new QObject;
    menu.insert(3, removed);
    delete removed; // deleted behind the array's back
    EXPECT_TRUE(utl::controlArrayItemExists(menu, 1));
    EXPECT_FALSE(utl::controlArrayItemExists(menu, 2));
    EXPECT_FALSE(utl::controlArrayItemExists(menu, 3));
    EXPECT_FALSE(utl::controlArrayItemExists(menu, -1));
}
