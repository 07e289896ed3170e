/*
 * Checks number formatting by pattern, where zeros set a minimum number of digits and other
 * characters can surround the number.
 */
#include "NumberPattern.h"

#include <gtest/gtest.h>

TEST(NumberPatternTest, Patterns)
{
    struct Case
    {
        double value;
        const char *pattern;
        const char *text;
    };
    const Case cases[] = {
        {120000, "0000000000", "0000120000"},
        {1484.5, "0000000000", "0000001485"},
        {1484.49, "0", "1484"},
        {0, "0000", "0000"},
        {0, "#", ""},
        {12345678901.0, "0000000000", "12345678901"},
        {2.345, "0.00", "2.35"},
        {2.5, "0.##", "2.5"},
        {7, "[0000]", "[0007]"},
        {-3.6, "00", "-04"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(numberpattern::format(c.value, QString::fromLatin1(c.pattern), QLocale::c()),
                  QString::fromLatin1(c.text))
            << c.value << " " << c.pattern;
}
