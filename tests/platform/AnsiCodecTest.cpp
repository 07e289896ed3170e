/*
 * Checks the conversion between single bytes and Unicode characters in both directions, over all
 * 256 byte values and on chosen characters.
 */
#include "AnsiCodec.h"

#include <gtest/gtest.h>

TEST(AnsiCodec, RoundTripsEveryByte)
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    EXPECT_EQ(ansi::fromText(ansi::toText(all)), all);
}

TEST(AnsiCodec, MapsWindows1252Characters)
{
    struct Case
    {
        char16_t ch;
        unsigned char byte;
    };
    // U+0391 and U+4E2D have no Windows-1252 byte and become '?'.
    const Case cases[] = {{u'A', 0x41},      {u'\u20AC', 0x80}, {u'\u2122', 0x99},
                          {u'\u00E4', 0xE4}, {u'\u0178', 0x9F}, {u'\u0391', '?'},
                          {u'\u4E2D', '?'}};
    for (const Case &c : cases)
        EXPECT_EQ(ansi::toByte(QChar(c.ch)), c.byte) << int(c.ch);
    EXPECT_EQ(ansi::toChar(0x80), QChar(u'\u20AC'));
    // 0x81 has no Windows-1252 character, so it maps to the code point of equal value.
    EXPECT_EQ(ansi::toChar(0x81), QChar(char16_t(0x81)));
}
