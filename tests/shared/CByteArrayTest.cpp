/*
 * Checks a growable byte array: where inserted and set bytes land, how gaps are filled, what the
 * readers return and which exception a bad argument raises. The tests build a small array, apply
 * an operation and mostly compare the whole content, so a stray change outside the touched range
 * shows too. Where several inputs share one rule, a table of cases or lambdas is looped over and
 * the failure message names the case. The try forms are held to the same limits as the throwing
 * ones but answer with false.
 */
#include "CByteArray.h"

#include <QString>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

using testsupport::bytes;

namespace {
// Values go through AppendBytes, so each must lie in 0 to 255; others end the test with
// std::range_error.
CByteArray holding(std::initializer_list<int> values)
{
    CByteArray a;
    a.AppendBytes(values);
    return a;
}

// A count of -1 means up to the end, so this also works for an empty array.
QByteArray content(const CByteArray &a)
{
    return a.GetByteArray(0, -1);
}
} // namespace

TEST(CByteArray, NewAndClearedArraysHoldNothing)
{
    CByteArray a;
    EXPECT_EQ(a.Count(), 0);
    // Reading at or past the end gives 0 instead of throwing, so a 0 alone does not tell whether
    // the index exists; Count() does.
    EXPECT_EQ(a.GetByte(0), 0);
    EXPECT_EQ(a.GetHex(0, 0), QString());
    EXPECT_TRUE(a.GetByteArray(0, -1).isEmpty());
    EXPECT_EQ(a.DebugDump(), QString());
    a.Reverse();
    EXPECT_EQ(a.Count(), 0);

    a = holding({1, 2, 3});
    a.Clear();
    EXPECT_EQ(a.Count(), 0);
    EXPECT_TRUE(a.GetByteArray(0, -1).isEmpty());
    EXPECT_EQ(a.GetByte(0), 0);
}

TEST(CByteArray, InsertsKeepTheOldBytesBehindTheInsertedOnes)
{
    struct Case
    {
        const char *name;
        std::function<void(CByteArray &)> op;
        QByteArray expected;
    };
    // Each row starts from 1 2 3 4 5. A lone last hex digit becomes a byte of its own, so ABC
    // gives AB 0C. A byte count of 0 still inserts one byte. Index 7 lies beyond the end, so
    // positions 5 and 6 are filled with 0 before the 7 lands, but an empty insert at 9 adds no
    // fill.
    const Case cases[] = {
        {"array", [](CByteArray &a) { a.InsertByteArray(1, bytes({9})); },
         bytes({1, 9, 2, 3, 4, 5})},
        {"hex", [](CByteArray &a) { a.InsertHex(1, u"AABB"); }, bytes({1, 0xAA, 0xBB, 2, 3, 4, 5})},
        {"odd hex", [](CByteArray &a) { a.InsertHex(0, u"ABC"); },
         bytes({0xAB, 0x0C, 1, 2, 3, 4, 5})},
        {"byte x3", [](CByteArray &a) { a.InsertByte(0, 0xFF, 3); },
         bytes({0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 5})},
        {"byte count 0", [](CByteArray &a) { a.InsertByte(5, 0xFF, 0); },
         bytes({1, 2, 3, 4, 5, 0xFF})},
        {"list",
         [](CByteArray &a) {
             a.InsertBytes(2, {7, 8});
         },
         bytes({1, 2, 7, 8, 3, 4, 5})},
        {"beyond end", [](CByteArray &a) { a.InsertBytes(7, {7}); },
         bytes({1, 2, 3, 4, 5, 0, 0, 7})},
        {"empty beyond end", [](CByteArray &a) { a.InsertHex(9, u""); }, bytes({1, 2, 3, 4, 5})},
        {"own content", [](CByteArray &a) { a.InsertByteArray(1, a.GetByteArray(0, 2)); },
         bytes({1, 1, 2, 2, 3, 4, 5})},
    };
    for (const Case &c : cases) {
        CByteArray a = holding({1, 2, 3, 4, 5});
        c.op(a);
        // Compared as spaced hex text so that a failure prints readable bytes.
        EXPECT_EQ(content(a).toHex(' '), c.expected.toHex(' ')) << c.name;
        EXPECT_EQ(a.Count(), c.expected.size()) << c.name;
    }
}

TEST(CByteArray, SetGrowsWithZeroFillAndAppendsAddAtTheEnd)
{
    CByteArray a = holding({1, 2});
    // Index 5 needs six bytes, so 2 to 4 are filled with 0.
    a.SetByte(5, 9);
    EXPECT_EQ(content(a), bytes({1, 2, 0, 0, 0, 9}));
    EXPECT_EQ(a.Count(), 6);
    EXPECT_EQ(a.GetByte(6), 0);

    // The Set calls overwrite and do not shift. SetHex at 5 puts AB over the 9 and 0C at the new
    // index 6, which makes seven bytes.
    a.SetBytes(0, {0x10, 0x11});
    a.SetHex(5, u"ABC");
    a.SetByteArray(3, bytes({0x33}));
    EXPECT_EQ(content(a), bytes({0x10, 0x11, 0, 0x33, 0, 0xAB, 0x0C}));

    CByteArray b;
    b.AppendByte(1);
    // Digits are taken in pairs and a pair yields the number before its first non-digit: ZZ gives
    // 0 and 1Z gives 1.
    b.AppendHex(u"ZZ1Z");
    // Text is stored with one byte per character; the euro sign becomes 80, as in Windows-1252.
    b.AppendString(u"A\u20AC");
    b.AppendByteArray(bytes({0xFE}));
    b.AppendBytes(QList<int>{255, 0});
    EXPECT_EQ(content(b), bytes({1, 0, 1, 0x41, 0x80, 0xFE, 0xFF, 0}));
    EXPECT_EQ(b.DebugDump(), QStringLiteral("01 00 01 41 80 FE FF 00 "));
}

TEST(CByteArray, ReadsSlicesAndHex)
{
    const CByteArray a = holding({1, 2, 3});
    struct Case
    {
        qint32 index, count;
        QByteArray slice;
    };
    // A count past the end is cut to what is there, and an index equal to the length gives an
    // empty slice, not an error.
    const Case slices[] = {{1, -1, bytes({2, 3})},
                           {1, 1, bytes({2})},
                           {3, -1, {}},
                           {1, 0, {}},
                           {0, 9, bytes({1, 2, 3})}};
    for (const Case &c : slices) {
        EXPECT_EQ(a.GetByteArray(c.index, c.count), c.slice) << c.index << "," << c.count;
        QByteArray reversed = c.slice;
        // The slice is taken first and then reversed, so index 1 with count -1 gives 3 2.
        std::reverse(reversed.begin(), reversed.end());
        EXPECT_EQ(a.GetReverse(c.index, c.count), reversed);
    }
    // Here a count of 0 means up to the end, whereas GetByteArray returns nothing for 0.
    EXPECT_EQ(a.GetHex(1, 0), QStringLiteral("0203"));
    EXPECT_EQ(a.GetHex(0, 2), QStringLiteral("0102"));
    EXPECT_EQ(a.GetHex(0, -1), QStringLiteral("010203"));
    EXPECT_EQ(holding({1, 2, 0xFF}).GetHex(), QStringLiteral("0102FF"));
    EXPECT_EQ(CByteArray::Hex2(5), QStringLiteral("05"));
    EXPECT_EQ(CByteArray::Hex2(0xA), QStringLiteral("0A"));
}

TEST(CByteArray, TrimsToAFixedLength)
{
    const CByteArray a = holding({0x12, 0x34, 0x56});
    // LTrim keeps the left end and pads or cuts on the right; RTrim keeps the right end and pads
    // or cuts on the left.
    EXPECT_EQ(a.GetLTrim(5, 0), bytes({0x12, 0x34, 0x56, 0, 0}));
    EXPECT_EQ(a.GetRTrim(5, 0), bytes({0, 0, 0x12, 0x34, 0x56}));
    EXPECT_EQ(a.GetLTrim(2, 0), bytes({0x12, 0x34}));
    EXPECT_EQ(a.GetRTrim(2, 0), bytes({0x34, 0x56}));
    EXPECT_TRUE(a.GetLTrim(0).isEmpty());
    EXPECT_EQ(content(a), bytes({0x12, 0x34, 0x56}));

    CByteArray b = holding({1, 2, 3});
    b.LTrim(2, 0);
    EXPECT_EQ(b.GetByteArray(0, -1), bytes({1, 2}));
    b = holding({1, 2, 3});
    b.RTrim(2, 0);
    EXPECT_EQ(content(b), bytes({2, 3}));
    b = holding({1, 2, 3});
    b.RTrim(5, 0xFF);
    EXPECT_EQ(content(b), bytes({0xFF, 0xFF, 1, 2, 3}));

    // A serial number typed as hex, brought to the length of its tag type.
    CByteArray serial;
    serial.AppendHex(u"1234");
    EXPECT_EQ(serial.GetRTrim(8, 0), bytes({0, 0, 0, 0, 0, 0, 0x12, 0x34}));
    // GetRTrim left the two bytes as they were, so ten zeros are added here.
    serial.LTrim(12, 0);
    EXPECT_EQ(content(serial), bytes({0x12, 0x34, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    b = holding({1, 2, 3});
    b.Reverse();
    EXPECT_EQ(content(b), bytes({3, 2, 1}));
}

TEST(CByteArray, ErrorsLeaveTheContentAsBefore)
{
    CByteArray a = holding({1, 2, 3});
    EXPECT_THROW(a.GetByte(-1), std::out_of_range);
    EXPECT_THROW(a.SetByte(-1, 0), std::out_of_range);
    EXPECT_THROW(a.InsertHex(-1, u"AA"), std::out_of_range);
    EXPECT_THROW(a.InsertByte(-1, 0, 1), std::out_of_range);
    EXPECT_THROW(a.GetHex(-1, 0), std::out_of_range);
    // A negative index gives invalid_argument here but out_of_range in the calls above, so a
    // handler for one does not catch the other.
    EXPECT_THROW(a.GetByteArray(-1, -1), std::invalid_argument);
    EXPECT_THROW(a.GetByteArray(0, -2), std::invalid_argument);
    EXPECT_THROW(a.LTrim(-1), std::invalid_argument);
    // Index MaxLength would need MaxLength + 1 bytes.
    EXPECT_THROW(a.SetByte(CByteArray::MaxLength, 0), std::length_error);
    EXPECT_THROW(a.InsertByte(0, 0, CByteArray::MaxLength), std::length_error);
    EXPECT_THROW(a.RTrim(CByteArray::MaxLength + 1), std::length_error);
    EXPECT_EQ(content(a), bytes({1, 2, 3}));

    // A value that is no byte: the values before it are written, nothing
    // after it, and an insert keeps every old byte.
    EXPECT_THROW(a.SetBytes(1, {9, 256, 7}), std::range_error);
    EXPECT_EQ(content(a), bytes({1, 9, 3}));
    // The 8 goes in and 9 3 move up by one place; no gap stays open for the two values that were
    // not written.
    EXPECT_THROW(a.InsertBytes(1, {8, -1, 7}), std::range_error);
    EXPECT_EQ(content(a), bytes({1, 8, 9, 3}));
    EXPECT_THROW(a.AppendBytes(QList<int>{300}), std::range_error);
    EXPECT_EQ(content(a), bytes({1, 8, 9, 3}));

    // The largest array is fine.
    CByteArray big;
    big.SetByte(CByteArray::MaxLength - 1, 1);
    EXPECT_EQ(big.Count(), CByteArray::MaxLength);
    EXPECT_THROW(big.AppendByte(0), std::length_error);
}

TEST(CByteArray, SingleByteArgumentsOutsideAByteAreRefusedNotCut)
{
    // Each call with 256 (or -1) once wrote its low byte without a word.
    const std::vector<std::pair<const char *, std::function<void(CByteArray &, int)>>> calls = {
        {"AppendByte", [](CByteArray &a, int v) { a.AppendByte(v); }},
        {"InsertByte", [](CByteArray &a, int v) { a.InsertByte(1, v, 2); }},
        {"SetByte", [](CByteArray &a, int v) { a.SetByte(5, v); }},
        {"LTrim", [](CByteArray &a, int v) { a.LTrim(6, v); }},
        {"RTrim", [](CByteArray &a, int v) { a.RTrim(6, v); }},
        {"GetLTrim", [](CByteArray &a, int v) { a.SetByteArray(0, a.GetLTrim(6, v)); }},
        {"GetRTrim", [](CByteArray &a, int v) { a.SetByteArray(0, a.GetRTrim(6, v)); }},
        {"Hex2", [](CByteArray &, int v) { CByteArray::Hex2(v); }},
    };
    for (const auto &[name, call] : calls) {
        // Cut to the low byte, these would pass as 0, FF, 41 and 0, all plausible bytes.
        for (const int bad : {256, -1, 0x141, std::numeric_limits<int>::min()}) {
            CByteArray a;
            a.AppendBytes({1, 2, 3});
            EXPECT_THROW(call(a, bad), std::range_error) << name << " " << bad;
            // The value has to be checked before the array grows or shifts; otherwise a refused
            // InsertByte or LTrim would leave a changed length.
            EXPECT_EQ(a.GetByteArray(), bytes({1, 2, 3})) << name << " " << bad;
        }
        CByteArray a;
        a.AppendBytes({1, 2, 3});
        EXPECT_NO_THROW(call(a, 255)) << name;
        EXPECT_NO_THROW(call(a, 0)) << name;
    }
    EXPECT_EQ(CByteArray::Hex2(255), QStringLiteral("FF"));
}

TEST(CByteArray, NonThrowingFormsForOperatorInputRefuseAndKeepTheContent)
{
    CByteArray a;
    EXPECT_TRUE(a.tryAppendHex(QStringLiteral("0102")));
    EXPECT_FALSE(a.tryInsertHex(-1, QStringLiteral("FF")));
    EXPECT_FALSE(a.trySetHex(-3, QStringLiteral("FF")));
    // This many digits make MaxLength bytes, too many on top of the two already stored.
    EXPECT_FALSE(a.tryAppendHex(QString(2 * CByteArray::MaxLength, QLatin1Char('A'))));
    EXPECT_FALSE(a.trySetByte(0, 256));
    EXPECT_FALSE(a.trySetByte(-1, 1));
    EXPECT_EQ(a.GetByteArray(), bytes({1, 2}));
    // From 1 2 this makes 1 2 0 FF, the insert puts AA in front, and the set then replaces the 1
    // with BB.
    EXPECT_TRUE(a.trySetByte(3, 0xFF));
    EXPECT_TRUE(a.tryInsertHex(0, QStringLiteral("AA")));
    EXPECT_TRUE(a.trySetHex(1, QStringLiteral("BB")));
    EXPECT_EQ(a.GetByteArray(), bytes({0xAA, 0xBB, 2, 0, 0xFF}));
    EXPECT_TRUE(CByteArray::isByte(0) && CByteArray::isByte(255));
    EXPECT_FALSE(CByteArray::isByte(-1) || CByteArray::isByte(256));
}
