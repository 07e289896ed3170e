/*
 * Exercises a growing byte buffer: appending bytes, code page text and hex text, reading from an
 * index, and changing single bytes. The cases centre on its edges, above all the state after a
 * clear, where the count is zero although reading the whole buffer gives one zero byte.
 */
#include "bstring.h"

#include <QString>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

using testsupport::bytes;

TEST(bstring, NewBufferIsEmptyWithoutStorage)
{
    bstring buf;
    EXPECT_EQ(buf.Count(), 0);
    EXPECT_EQ(buf.b(0), 0);
    EXPECT_TRUE(buf.Value(0).isEmpty());
}

TEST(bstring, ClearLeavesOneZeroByteUntilTheFirstAppend)
{
    bstring buf;
    buf.AppendBytes(bytes({1, 2, 3}));
    buf.Clear();
    EXPECT_EQ(buf.Count(), 0);
    // Only a cleared buffer shows this placeholder; a new one reads as empty.
    EXPECT_EQ(buf.Value(0), bytes({0}));
    EXPECT_TRUE(buf.Value(1).isEmpty());
    EXPECT_EQ(buf.b(0), 0);

    buf.AppendByte(0x7E);
    // The first append replaces the placeholder, so 7E stands at index 0 and not behind a zero.
    EXPECT_EQ(buf.Value(0), bytes({0x7E}));
    EXPECT_EQ(buf.Count(), 1);

    // The clear flag counts even when nothing is appended.
    const QByteArray empty;
    // The byte 7E must go although there is nothing to put in its place.
    buf.AppendBytes(empty, true);
    EXPECT_EQ(buf.Value(), bytes({0}));
    buf.AppendString(u"", true);
    EXPECT_EQ(buf.Value(), bytes({0}));
    buf.AppendHexString(u"", true);
    EXPECT_EQ(buf.Value(), bytes({0}));
    EXPECT_EQ(buf.Count(), 0);

    // Clear then a multi-byte append: the 00 placeholder is not kept.
    buf.AppendHexString(u"0102");
    EXPECT_EQ(buf.Value(), bytes({1, 2}));
}

TEST(bstring, AppendsWithAndWithoutClearing)
{
    bstring buf;
    buf.AppendBytes(bytes({1, 2, 3, 4, 5}));
    buf.AppendByte(0x42, true);
    EXPECT_EQ(buf.Value(), bytes({0x42}));

    buf.AppendString(u"AB", true);
    EXPECT_EQ(buf.Value(), bytes({0x41, 0x42}));
    buf.AppendString(u"\u20AC\u4E2D"); // euro sign is in the code page, the other is not
    // Each character becomes one byte: the euro sign 80, the unknown one a question mark.
    EXPECT_EQ(buf.Value(), bytes({0x41, 0x42, 0x80, '?'}));

    struct Case
    {
        const char16_t *text;
        QByteArray expected;
    };
    const Case cases[] = {
        {u"0a1B", bytes({0x0A, 0x1B})},
        {u"ABC", bytes({0xAB, 0x0C})},
        {u"ZZ", bytes({0})},
        {u"1Z", bytes({1})},
        {u"01 02", bytes({1, 0, 2})},
        {u"", QByteArray()},
    };
    for (const Case &c : cases) {
        // A leading EE checks that hex text is added behind existing bytes; reading from index 1
        // then leaves just the new ones.
        buf.AppendByte(0xEE, true);
        buf.AppendHexString(QString::fromUtf16(c.text));
        EXPECT_EQ(buf.Value(1), c.expected) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(buf.Count(), 1 + c.expected.size());
    }
}

TEST(bstring, ValueAndIndexedAccessAtTheEdges)
{
    bstring buf;
    for (int i = 0; i < 10; ++i)
        buf.AppendByte(quint8(i + 1));
    EXPECT_EQ(buf.Value(3), bytes({4, 5, 6, 7, 8, 9, 10}));
    // A start at or behind the end gives nothing, while a negative start is an error.
    EXPECT_TRUE(buf.Value(10).isEmpty());
    EXPECT_TRUE(buf.Value(99).isEmpty());
    EXPECT_THROW(buf.Value(-1), std::invalid_argument);

    bstring three;
    three.AppendBytes(bytes({0xA1, 0xA2, 0xA3}));
    EXPECT_EQ(three.Value(), bytes({0xA1, 0xA2, 0xA3}));
    EXPECT_EQ(three.b(2), 0xA3);
    EXPECT_EQ(three.b(3), 0);
    // Writing behind the last byte is ignored and does not lengthen the buffer.
    three.setB(3, 0x55);
    EXPECT_EQ(three.Count(), 3);
    EXPECT_EQ(three.Value(), bytes({0xA1, 0xA2, 0xA3}));
    three.setB(1, 0x55);
    EXPECT_EQ(three.Value(), bytes({0xA1, 0x55, 0xA3}));
    // Negative indexes throw for reading and writing alike, unlike indexes that are too high.
    EXPECT_THROW(three.b(-1), std::out_of_range);
    EXPECT_THROW(three.setB(-1, 0), std::out_of_range);
    EXPECT_EQ(three.Value(), bytes({0xA1, 0x55, 0xA3}));

    // Value hands out a copy: changing the buffer afterwards leaves it alone.
    const QByteArray copy = three.Value();
    three.setB(0, 0);
    three.Clear();
    EXPECT_EQ(copy, bytes({0xA1, 0x55, 0xA3}));
    EXPECT_EQ(three.b(0), 0);
    EXPECT_EQ(three.b(1), 0);
}

TEST(bstring, SingleByteValuesOutsideAByteAreRefusedNotCut)
{
    // Cutting these to a byte would silently give 00, FF and FF.
    for (const int bad : {256, -1, 0x1FF}) {
        bstring s;
        s.AppendByte(7);
        EXPECT_THROW(s.AppendByte(bad), std::range_error) << bad;
        // The value has to be checked before the clear flag acts, or the 07 would be lost with the
        // refused call.
        EXPECT_THROW(s.AppendByte(bad, true), std::range_error) << bad;
        EXPECT_THROW(s.setB(0, bad), std::range_error) << bad;
        EXPECT_EQ(s.Value(), QByteArray("\x07", 1)) << bad;
    }
    bstring s;
    // 255 and 0 are the outermost values accepted.
    s.AppendByte(255);
    s.setB(0, 0);
    EXPECT_EQ(s.Value(), QByteArray(1, '\0'));
}
