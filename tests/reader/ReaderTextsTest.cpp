/*
 * Compares the device-type sets and predicates of modDevProps, and the tag and serial number texts
 * of mox, with tables of expected results. Most tests walk a local Case table in a loop and name
 * the failing row in the message, so a new device or tag type usually needs just one more row. The
 * tests share the helper asSet but no state, so they can run in any order and on their own.
 */
#include "ReaderTexts.h"
#include "ReaderState.h"
#include "modDevProps.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// Copying into a hash set drops order and doubles, which allows the checks below to use union,
// subset and overlap.
QSet<quint16> asSet(std::span<const quint16> s)
{
    return QSet<quint16>(s.begin(), s.end());
}

TEST(DevicePredicates, NamedSetsHaveTheirSizesAndNoDoubles)
{
    struct Case
    {
        const char *name;
        std::span<const quint16> set;
        int size;
    };
    const Case cases[] = {
        {"hf command", modDevProps::hfCommandSet(), 10},
        {"non-uhf", modDevProps::nonUhfSet(), 15},
        {"desktop", modDevProps::desktopSet(), 3},
        {"gen2", modDevProps::gen2Set(), 23},
        {"signed rssi", modDevProps::signedRssiSet(), 6},
        {"scaled rssi", modDevProps::scaledRssiSet(), 13},
        {"older uhf", modDevProps::olderUhfSet(), 21},
        {"uhf family", modDevProps::uhfFamilySet(), 43},
    };
    for (const Case &c : cases) {
        // The span counts a type listed twice as two, the set counts it as one. Both sizes agree
        // with the table only when nothing is doubled: a double in the desktop set would give 3
        // here and 2 on the next line.
        EXPECT_EQ(int(c.set.size()), c.size) << c.name;
        EXPECT_EQ(asSet(c.set).size(), c.size) << c.name;
    }
    // The sizes 21 and 23 add up to 44 while the family has 43, so exactly one type belongs to
    // both parts.
    EXPECT_EQ(asSet(modDevProps::uhfFamilySet()),
              asSet(modDevProps::olderUhfSet()) | asSet(modDevProps::gen2Set()));
    // Given a whole set, contains() is a subset test: the 10 command types must lie among the 15.
    EXPECT_TRUE(asSet(modDevProps::nonUhfSet()).contains(asSet(modDevProps::hfCommandSet())));
    // The two RSSI forms are disjoint parts of the Gen2 set.
    const QSet<quint16> gen2 = asSet(modDevProps::gen2Set());
    EXPECT_TRUE(gen2.contains(asSet(modDevProps::signedRssiSet())));
    EXPECT_TRUE(gen2.contains(asSet(modDevProps::scaledRssiSet())));
    // With no overlap the two forms cover 6 + 13 = 19 of the 23 Gen2 types, which leaves four with
    // neither form; 0x2101 in the next test is one of them.
    EXPECT_FALSE(
        asSet(modDevProps::signedRssiSet()).intersects(asSet(modDevProps::scaledRssiSet())));
}

TEST(DevicePredicates, Edges)
{
    using namespace modDevProps;
    struct Case
    {
        qint32 type;
        // The column uhf is the expected result of three predicates and gen2 of two, so those
        // functions must agree on every row.
        bool asciiCommand, asciiHf, uhf, uhfOrA6, desktop, gen2, signedRssi, scaledRssi;
    };
    // 0x203C and 0x2026 differ in asciiHf alone, which separates the two ASCII predicates. The
    // last row fixes that type 0 counts as UHF but not as Gen2.
    const Case cases[] = {
        // The concentrator and the spectrum device count as UHF readers.
        {0x2046, false, false, true, true, false, false, false, false},
        {0x204C, false, false, true, true, false, false, false, false},
        // The HF puck is no UHF reader but goes with them for configuration.
        {0x20A6, false, false, false, true, true, false, false, false},
        // A Gen2 reader with neither RSSI form.
        {0x2101, false, false, true, true, false, true, false, false},
        {0x2185, false, false, true, true, false, true, true, false},
        {0x208B, false, false, true, true, false, true, false, true},
        {0x203C, true, false, false, false, false, false, false, false},
        {0x2026, true, true, false, false, false, false, false, false},
        {0x2020, false, false, false, false, true, false, false, false},
        {0x20B3, false, false, true, true, false, true, false, true},
        {0, false, false, true, true, false, false, false, false},
    };
    for (const Case &c : cases) {
        // The trace prints the type in decimal, so a failure for 0x2046 is reported as 8262.
        SCOPED_TRACE(c.type);
        EXPECT_EQ(isAsciiCommandReader(c.type), c.asciiCommand);
        EXPECT_EQ(isAsciiHfReader(c.type), c.asciiHf);
        EXPECT_EQ(isUhfReader(c.type), c.uhf);
        EXPECT_EQ(isUhfDevice(c.type), c.uhf);
        EXPECT_EQ(isUhfDeviceForMenu(c.type), c.uhf);
        EXPECT_EQ(isUhfOrTypeA6(c.type), c.uhfOrA6);
        EXPECT_EQ(isDesktopProgrammer(c.type), c.desktop);
        EXPECT_EQ(isGen2Reader(c.type), c.gen2);
        EXPECT_EQ(isGen2Device(c.type), c.gen2);
        EXPECT_EQ(hasSignedRssi(c.type), c.signedRssi);
        EXPECT_EQ(hasScaledRssi(c.type), c.scaledRssi);
    }
    EXPECT_EQ(outputsArgument(), 16);

    ReaderIdentity identity;
    // A fresh identity must not pass as this reader; setting deviceType, with no other call, is
    // enough to change the answer.
    EXPECT_FALSE(identity.isReaderType2026());
    identity.deviceType = 0x2026;
    EXPECT_TRUE(identity.isReaderType2026());
}

TEST(ReaderTexts, TagTypeNames)
{
    struct Case
    {
        int tagType;
        qint32 deviceType;
        const char *name;
    };
    // The same tag type can mean different things on different readers: 3 is "H64 FSF" on 0x2036
    // but "TAGIT" on 0x2026. Types may also come as letters, hence 'M' and 2 both giving "EM4002"
    // on 0x203C. A combination without a name gives an empty text.
    const Case cases[] = {
        {3, 0x2036, "H64 FSF"},    {'F', 0x203C, "H64 FSF"},   {'M', 0x203C, "EM4002"},
        {'H', 0x203C, "H64"},      {2, 0x203C, "EM4002"},      {3, 0x2026, "TAGIT"},
        {8, 0x2026, ""},           {19, 0x2026, ""},           {-1, 0x2036, "EPC"},
        {29, 0x2101, "ISO14443B"}, {16, 0, "EPC class1 Gen2"}, {4, 0x2036, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(mox::tagTypeName(c.tagType, c.deviceType), QString::fromLatin1(c.name))
            << c.tagType << " " << c.deviceType;

    EXPECT_EQ(mox::gen2TagTypeName(16, 2055), QStringLiteral("EPC class1 Gen2/NXP UCODE G2iL+"));
    EXPECT_EQ(mox::gen2TagTypeName(16, 268), QStringLiteral("EPC class1 Gen2/Impinj Monza 4E"));
    // A second number without a known chip keeps the plain name, with no slash; a tag type outside
    // this scheme, as in the last check, gives an empty text.
    EXPECT_EQ(mox::gen2TagTypeName(16, 5), QStringLiteral("EPC class1 Gen2"));
    EXPECT_EQ(mox::gen2TagTypeName(18, 1), QStringLiteral("TAGIDU/ATA5590 with UID"));
    EXPECT_EQ(mox::gen2TagTypeName(1, 1), QString());
}

TEST(ReaderTexts, SerialNumberFormatsMirrorTheWholeBitSequence)
{
    // 1234 is 0001 0010 0011 0100 in bits; read backwards it is 0010 1100 0100 1000, or 2C48.
    // Mirroring byte by byte would give 482C. The second value, 0180, reads the same both ways as
    // a whole but would become 8001 bytewise.
    EXPECT_EQ(mox::mirrorBits(QByteArray::fromHex("1234")).toHex().toUpper(), "2C48");
    EXPECT_EQ(mox::mirrorBits(QByteArray::fromHex("0180")).toHex().toUpper(), "0180");

    struct Case
    {
        int tagType;
        bool on;
        const char *in;
        const char *out;
    };
    // Type 9 is mirrored only when switched on. Type 11 turns 01 into 80 and pads it to 16 digits;
    // type 10 puts a dash after three digits, and its input reads the same mirrored. Type 12 stays
    // unchanged even when switched on.
    const Case cases[] = {
        {9, false, "1234", "1234"},           {9, true, "1234", "2C48"},
        {11, true, "01", "0000000000000080"}, {10, true, "C000000000000003", "800-0000000000003"},
        {12, true, "1234", "1234"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(mox::formatTagNumber(c.tagType, QString::fromLatin1(c.in), c.on),
                  QString::fromLatin1(c.out))
            << c.tagType << " " << c.in;

    // A serial number longer than the converter's 256 bits stays as received.
    const QString longSerial(66, QLatin1Char('A'));
    // 66 hex digits are 264 bits, one byte too many. The digit A would turn into 5 when mirrored,
    // so a partial conversion would show.
    for (int tagType : {9, 10, 11})
        EXPECT_EQ(mox::formatTagNumber(tagType, longSerial, true), longSerial);
}

TEST(ReaderTexts, EscapeControlChars)
{
    struct Case
    {
        QString in;
        QString out;
    };
    // CR LF is marked and also kept as a line break, while a lone CR leaves just its mark. 0x7F
    // passes unchanged but 0xE9 is marked. The escape \x02 ends at V because V is no hex digit; a
    // letter from A to F there would be read as part of it.
    const Case cases[] = {
        {QStringLiteral("\x02V\r\n"), QStringLiteral("<02>V<0D><0A>\r\n")},
        {QStringLiteral("a\rb"), QStringLiteral("a<0D>b")},
        {QString(QChar(0xE9)), QStringLiteral("<E9>")},
        {QStringLiteral("\x7F~ "), QStringLiteral("\x7F~ ")},
        {QString(), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(mox::escapeControlChars(c.in), c.out) << c.in.toStdString();
}

} // namespace
