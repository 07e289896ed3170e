/*
 * Tests a number kept as hex text, decimal text and bytes, where setting one form derives the
 * other two. Static conversions between the texts are checked first, then shifts, reversals, logic
 * and bit fields, which work on the bytes and return results without changing the number. Values
 * beyond 256 bits throw, or are refused by the try forms. Hex text becomes bytes in pairs from the
 * left, so an odd number of digits gives other bytes than the numeric value would.
 */
#include "cHexDez.h"

#include "CByteArray.h"
#include "bstring.h"

#include <QString>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

using testsupport::bytes;

namespace {
// Makes a number from bytes in one expression, as the setter returns nothing that could be used
// inline.
cHexDez withBin(const QByteArray &b)
{
    cHexDez n;
    n.setBin(b);
    return n;
}
} // namespace

TEST(cHexDez, ConvertsBetweenDecimalAndHexText)
{
    struct Case
    {
        const char *in;
        // The least number of digits: shorter results are filled with zeros in front, and longer
        // ones are not cut.
        qint16 minStellen;
        const char *out;
    };
    // 1 followed by sixteen zeros is 2 to the power of 64, one more than a 64-bit integer holds.
    // Sixty-four F digits are the largest value of 256 bits.
    const Case toDez[] = {
        {"FF", 0, "255"},
        {"0", 0, "0"},
        {"", 0, "0"},
        {"FF", 5, "00255"},
        {"ff", 0, "255"},
        {"10000000000000000", 0, "18446744073709551616"},
        {"FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", 0,
         "115792089237316195423570985008687907853269984665640564039457584007913"
         "129639935"},
        {"0000000000000000000000000000000000000000000000000000000000000000001", 0, "1"}};
    for (const Case &c : toDez)
        EXPECT_EQ(cHexDez::hexdez(QString::fromLatin1(c.in), c.minStellen), QLatin1String(c.out))
            << c.in;

    // A negative width pads nothing. In "1A" the 1 is worth 10 and the A another 10, so the sum 20
    // gives hex 14.
    const Case toHex[] = {{"255", 4, "00FF"}, {"4095", 0, "FFF"}, {"0", 0, "0"}, {"258", 0, "102"},
                          {"255", -3, "FF"},  {"1A", 0, "14"} /* A counts as 10 */};
    for (const Case &c : toHex)
        EXPECT_EQ(cHexDez::dezhex(QString::fromLatin1(c.in), c.minStellen), QLatin1String(c.out))
            << c.in;

    // A 96-bit EPC number survives the trip to decimal and back.
    const QString epc = QStringLiteral("3034257BF7194E4000001A85");
    const QString dez = cHexDez::hexdez(epc);
    EXPECT_EQ(dez, QStringLiteral("14918321628359259897592814213"));
    // The width of 24 would restore leading zeros, which decimal text cannot carry.
    EXPECT_EQ(cHexDez::dezhex(dez, 24), epc);

    // Beyond 256 bits is an error, not a silently wrong number.
    EXPECT_THROW(cHexDez::hexdez(QStringLiteral("1").append(QString(64, u'0'))),
                 std::overflow_error);
    // Eighty nines are far above the limit, which has 78 decimal digits.
    EXPECT_THROW(cHexDez::dezhex(QString(80, u'9')), std::overflow_error);
}

TEST(cHexDez, SettingOneFormDerivesTheOthers)
{
    cHexDez n;
    EXPECT_EQ(n.hex(), QString());
    EXPECT_EQ(n.dez(), QString());
    EXPECT_TRUE(n.bin().isEmpty());

    // The hex text keeps its leading zero, although the decimal form drops it.
    n.setHex(QStringLiteral("0102"));
    EXPECT_EQ(n.dez(), QStringLiteral("258"));
    EXPECT_EQ(n.bin(), bytes({1, 2}));
    EXPECT_EQ(n.hex(), QStringLiteral("0102"));

    n.setBin(bytes({1, 2}));
    EXPECT_EQ(n.hex(), QStringLiteral("0102"));
    EXPECT_EQ(n.dez(), QStringLiteral("258"));
    EXPECT_EQ(n.HexString(16), QStringLiteral("0000000000000102"));

    n.setDez(QStringLiteral("258"));
    EXPECT_EQ(n.hex(), QStringLiteral("102"));
    // The hex form "102" has no leading zero and splits into "10" and "2", so the bytes differ
    // from the 01 02 set above.
    EXPECT_EQ(n.bin(), bytes({0x10, 0x02})); // pairs taken from the left

    n.setHex(QStringLiteral("FF"));
    EXPECT_EQ(n.dezString(8), QStringLiteral("00000255"));
    n.setHex(QStringLiteral("abc"));
    EXPECT_EQ(n.hex(), QStringLiteral("abc")); // stored unchanged
    // 10 * 256 + 11 * 16 + 12 = 2748; small letters count like capitals.
    EXPECT_EQ(n.dez(), QStringLiteral("2748"));
    EXPECT_EQ(n.bin(), bytes({0xAB, 0x0C}));

    // A failing set changes nothing.
    EXPECT_THROW(n.setDez(QString(100, u'9')), std::overflow_error);
    // The overflow must show before any form is replaced, or the three would no longer belong
    // together.
    EXPECT_EQ(n.hex(), QStringLiteral("abc"));
    EXPECT_EQ(n.bin(), bytes({0xAB, 0x0C}));
}

TEST(cHexDez, ReadsOddHexTextInPairsLikeTheByteBuffers)
{
    bstring buf;
    buf.AppendHexString(u"ABC");
    CByteArray arr;
    arr.AppendHex(u"ABC");
    cHexDez n;
    n.setHex(QStringLiteral("ABC"));
    EXPECT_EQ(buf.Value(), bytes({0xAB, 0x0C}));
    EXPECT_EQ(arr.GetByteArray(0, -1), bytes({0xAB, 0x0C}));
    EXPECT_EQ(n.bin(), bytes({0xAB, 0x0C}));
    // The single digit is read as 0F and meets the last byte: 34 xor 0F is 3B, while 12 stays.
    EXPECT_EQ(withBin(bytes({0x12, 0x34})).xorHex(u"F"), QStringLiteral("123B"));
}

TEST(cHexDez, ShiftsReversalsAndLogic)
{
    // As bits this is 1000 0000 0000 0001, so each shift by one loses a set bit at one end.
    const cHexDez n = withBin(bytes({0x80, 0x01}));
    EXPECT_EQ(n.shrBin(1), bytes({0x40, 0x00}));
    EXPECT_EQ(n.shlBin(1), bytes({0x00, 0x02}));
    // Nine bits are one whole byte and one bit more, which tests the carry across bytes.
    EXPECT_EQ(n.shrBin(9), bytes({0x00, 0x40}));
    EXPECT_EQ(n.shlBin(9), bytes({0x02, 0x00}));
    // Zero and negative counts leave the bytes as they are; counts from the full width upwards
    // give zeros of the same length.
    EXPECT_EQ(n.shrBin(0), n.bin());
    EXPECT_EQ(n.shlBin(-4), n.bin());
    EXPECT_EQ(n.shrBin(16), bytes({0, 0}));
    EXPECT_EQ(n.shlBin(32767), bytes({0, 0}));
    // The hex forms count in bits too, so 4 moves the number by one digit.
    EXPECT_EQ(n.shrHex(4), QStringLiteral("0800"));
    EXPECT_EQ(n.shlHex(4), QStringLiteral("0010"));
    // Bits are mirrored inside each byte and the bytes keep their places: 80 becomes 01 and 01
    // becomes 80.
    EXPECT_EQ(n.mirrorHex(), QStringLiteral("0180"));
    EXPECT_EQ(withBin(bytes({1, 0x80})).mirrorHex(), QStringLiteral("8001"));
    EXPECT_EQ(withBin(bytes({0x0F})).mirrorHex(), QStringLiteral("F0"));

    const cHexDez m = withBin(bytes({0x12, 0x34}));
    EXPECT_EQ(m.revBin(), bytes({0x34, 0x12}));
    cHexDez h;
    h.setHex(QStringLiteral("1234"));
    // Here the digits are reversed one by one, whereas reversing the bytes 12 34 gives 34 12.
    EXPECT_EQ(h.revHex(), QStringLiteral("4321"));
    EXPECT_EQ(cHexDez::revStr(u"12AB"), QStringLiteral("BA21"));

    // Operands are lined up at their last byte, and the shorter one is filled with zeros in front.
    // So 12 meets 00 and 34 meets FF, giving 12 CB.
    EXPECT_EQ(m.xorBin(bytes({0xFF})), bytes({0x12, 0xCB}));
    EXPECT_EQ(m.xorHex(u"FF"), QStringLiteral("12CB"));
    EXPECT_EQ(m.andHex(u"0F0F"), QStringLiteral("0204"));
    // The result is as long as the longer operand, here four bytes.
    EXPECT_EQ(m.orBin(bytes({0, 0, 0, 1})), bytes({0, 0, 0x12, 0x35}));
    EXPECT_EQ(m.orHex(u"0100"), QStringLiteral("1334"));
    EXPECT_EQ(m.andBin(bytes({})), bytes({0, 0}));
}

TEST(cHexDez, BitFieldsCountFromTheTopBitOfTheFirstByte)
{
    const cHexDez n = withBin(bytes({0x12, 0x34, 0x56}));
    // Bits are counted from 1. Bits 5 to 8 are 0010 and bits 9 to 12 are 0011, which gives 23. The
    // field touches two bytes, so the result has two, with the value at the right end.
    EXPECT_EQ(n.bitsBinFromTo(5, 12), bytes({0x00, 0x23}));
    EXPECT_EQ(n.bitsHexFromTo(5, 12), QStringLiteral("0023"));
    EXPECT_EQ(n.bitsHexFromCount(9, 8), QStringLiteral("34"));
    EXPECT_EQ(n.bitsHexFromCount(1, 24), QStringLiteral("123456"));
    // The last byte 56 ends in the bits 1 and 0, so bit 24 is 0 and bit 23 is 1.
    EXPECT_EQ(n.bitsHexFromCount(24, 1), QStringLiteral("00"));
    EXPECT_EQ(n.bitsHexFromCount(23, 1), QStringLiteral("01"));
    // Only two bits, but they lie on both sides of a byte border, so the result is two bytes long.
    EXPECT_EQ(withBin(bytes({0x13, 0xB4})).bitsHexFromCount(8, 2), QStringLiteral("0003"));

    // A 12-bit and a 50-bit field of an 8-byte serial number, as shown.
    const cHexDez serial = withBin(bytes({0xE0, 0x04, 0x01, 0x00, 0x12, 0x34, 0x56, 0x78}));
    // Twelve bits make three digits; the result is padded to whole bytes, so the field is taken
    // from the right. Fifty bits need thirteen digits in the same way.
    EXPECT_EQ(serial.bitsHexFromCount(3, 12).right(3), QStringLiteral("801"));
    EXPECT_EQ(serial.bitsHexFromCount(15, 50).right(13), QStringLiteral("0010012345678"));

    // Position 0 does not exist, and a field must not end before it starts.
    EXPECT_THROW(n.bitsBinFromTo(0, 8), std::invalid_argument);
    EXPECT_THROW(n.bitsBinFromTo(9, 8), std::invalid_argument);
    EXPECT_EQ(n.bitsBinFromTo(25, 32), QByteArray()); // beyond the held bytes
}

TEST(cHexDez, CharacterAndTextCodes)
{
    EXPECT_EQ(cHexDez::bHex(0x0A), QStringLiteral("0A"));
    EXPECT_EQ(cHexDez::cHex(u"A"), QStringLiteral("41"));
    // Only the first character is converted, by its code page byte; the x is ignored.
    EXPECT_EQ(cHexDez::cHex(u"\u20ACx"), QStringLiteral("80"));
    EXPECT_THROW(cHexDez::cHex(u""), std::invalid_argument);
    EXPECT_EQ(cHexDez::sHex(u"AB\u00FF"), QStringLiteral("4142FF"));
    EXPECT_EQ(cHexDez::sHex(QByteArrayView(bytes({0, 0xAB}))), QStringLiteral("00AB"));
}

TEST(cHexDez, ShiftsEqualRepeatedOneBitSteps)
{
    // The one-bit steps the shifts are defined by, done the slow way.
    const auto stepRight = [](QByteArray b) {
        int carry = 0;
        for (char &c : b) {
            const int next = quint8(c) & 1;
            // The bit that fell out of the byte before becomes the top bit of this one. The cast
            // keeps a byte above 7F from being shifted as a negative number.
            c = char((quint8(c) >> 1) | (carry << 7));
            carry = next;
        }
        return b;
    };
    const auto stepLeft = [](QByteArray b) {
        int carry = 0;
        // Runs from the last byte to the first, because the carry of a left shift moves towards
        // the front.
        for (qsizetype i = b.size() - 1; i >= 0; --i) {
            const int next = quint8(b[i]) >> 7;
            b[i] = char((quint8(b[i]) * 2 + carry) % 256);
            carry = next;
        }
        return b;
    };
    const cHexDez n = withBin(bytes({0xA5, 0x3C, 0x81}));
    QByteArray right = n.bin();
    QByteArray left = n.bin();
    // Three bytes hold 24 bits, so going to 26 also covers counts beyond the width. Comparing
    // comes before stepping, so both references have taken exactly as many steps as the count
    // says.
    for (qint16 bits = 0; bits <= 26; ++bits) {
        EXPECT_EQ(n.shrBin(bits), right) << bits;
        EXPECT_EQ(n.shlBin(bits), left) << bits;
        right = stepRight(right);
        left = stepLeft(left);
    }
}

TEST(cHexDez, NonThrowingFormsForOperatorInputRefuseAndKeepTheNumber)
{
    const QString tooLarge(80, QLatin1Char('9')); // far above 256 bits
    // One digit more than the 64 that fit into 256 bits.
    const QString tooLongHex(65, QLatin1Char('F'));
    cHexDez n;
    // Stops the test on failure, since the checks below rely on 258 being held.
    ASSERT_TRUE(n.trySetDez(QStringLiteral("258")));
    EXPECT_EQ(n.hex(), QStringLiteral("102"));
    EXPECT_FALSE(n.trySetDez(tooLarge));
    EXPECT_FALSE(n.trySetHex(tooLongHex));
    EXPECT_EQ(n.dez(), QStringLiteral("258"));
    EXPECT_EQ(n.hex(), QStringLiteral("102"));
    EXPECT_TRUE(n.trySetHex(QStringLiteral("FF")));
    EXPECT_EQ(n.dez(), QStringLiteral("255"));

    EXPECT_EQ(cHexDez::tryDezhex(QStringLiteral("255")), QStringLiteral("FF"));
    EXPECT_EQ(cHexDez::tryDezhex(tooLarge), std::nullopt);
    EXPECT_EQ(cHexDez::tryHexdez(QStringLiteral("FF")), QStringLiteral("255"));
    // No value means refused, which an empty text or "0" could not tell apart from a result.
    EXPECT_EQ(cHexDez::tryHexdez(tooLongHex), std::nullopt);
}
