#pragma once

// The value of one hexadecimal digit (either case), -1 for any other
// character. Qt-free, so the frame codec and Tavro's text helpers share it.
constexpr int hexDigitValue(char16_t ch)
{
    if (ch >= u'0' && ch <= u'9')
        return ch - u'0';
    if (ch >= u'A' && ch <= u'F')
        return ch - u'A' + 10;
    if (ch >= u'a' && ch <= u'f')
        return ch - u'a' + 10;
    return -1;
}
