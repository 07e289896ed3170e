/*
 * Runs a table of texts through the hex reader and compares the bytes, then checks that appending
 * keeps what the buffer already holds.
 */
#include "HexPairs.h"

#include <QString>

#include <gtest/gtest.h>

namespace {
struct PairCase
{
    const char16_t *text;
    // Expected bytes carry an explicit length where given, because a plain char pointer would end
    // at the first zero byte.
    QByteArray bytes;
};
} // namespace

TEST(HexPairs, ReadsPairsFromTheFirstCharacter)
{
    // Text is cut in twos from the left, blanks included: "01 02" splits into "01", " 0" and "2",
    // giving 01 00 02.
    const PairCase cases[] = {
        {u"", QByteArray()},
        {u"0a1B", QByteArray("\x0A\x1B", 2)},
        {u"ABC", QByteArray("\xAB\x0C", 2)},
        {u"ZZ", QByteArray(1, '\0')},
        {u"1Z", QByteArray("\x01", 1)},
        {u"Z1", QByteArray(1, '\0')},
        {u"01 02", QByteArray("\x01\x00\x02", 3)},
        {u" F", QByteArray("\x0F", 1)},
        {u"F ", QByteArray("\x0F", 1)},
        {u"\tA\nB", QByteArray("\x0A\x0B", 2)},
        {u"  ", QByteArray(1, '\0')},
        {u"\r1", QByteArray(1, '\0')},
        {u"ff", QByteArray("\xFF", 1)},
        {u"-1", QByteArray(1, '\0')},
        {u"\uFF11\uFF11", QByteArray(1, '\0')}, // full-width digits are not hexadecimal
    };
    for (const PairCase &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(hexPairsToBytes(text).toHex(' '), c.bytes.toHex(' ')) << text.toStdString();
    }
}

TEST(HexPairs, AppendsBehindExistingBytes)
{
    QByteArray out("\x01", 1);
    appendHexPairs(out, u"A");
    EXPECT_EQ(out, QByteArray("\x01\x0A", 2));
    EXPECT_EQ(hexPairValue(u"7f"), 0x7F);
}
