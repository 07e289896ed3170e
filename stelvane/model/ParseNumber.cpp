/*
 * Turns number texts into 32-bit values and counts a value's digits. The parser settles how many
 * characters it may look at, then the base, gathers digits, and last judges the character that
 * stopped it. On failure it returns 0 and leaves the result 0.
 */
#include "ParseNumber.h"

namespace cfgnumber {

namespace {
constexpr unsigned MaxLookedAt = 1023;

int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

unsigned ParseNumber(uint32_t &result, const char *text, int length, unsigned base)
{
    result = 0;
    if (!text || base < 2 || base > 16)
        return 0;
    unsigned n = 0;
    if (length == 0) {
        while (n < MaxLookedAt && text[n])
            ++n;
    } else if (length > 0) {
        n = unsigned(length);
    } else {
        // A prefix: the text may end earlier at its NUL.
        const unsigned most = unsigned(-(long)length);
        while (n < most && text[n])
            ++n;
        if (n < most)
            ++n; // the NUL itself ends the digits below
    }
    unsigned pos = 0;
    // A negative length never switches base: "0x1F" with length -4 and base 16 gives 0 with one
    // character used.
    if ((length == 0 || length >= 3) && n >= 2 && text[0] == '0' &&
        (text[1] == 'x' || text[1] == 'X')) {
        pos = 2;
        base = 16;
    }
    if (pos >= n)
        return 0;
    const unsigned digitsFrom = pos;
    uint64_t value = 0;
    while (pos < n) {
        const int digit = digitValue(text[pos]);
        if (digit < 0 || unsigned(digit) >= base)
            break;
        value = value * base + unsigned(digit);
        // Tested after each digit, so the 64-bit value cannot wrap however long the text is.
        if (value > 0xFFFFFFFFu)
            return 0;
        ++pos;
    }
    // "0x" or a text without any digit is no number.
    if (pos == digitsFrom)
        return 0;
    bool ok;
    if (pos == n) {
        ok = true;
    } else {
        // What may follow the digits depends on length: "12" before a line break passes with
        // length 0 but fails with length 3, while "12a" in base 10 passes only as a prefix.
        const char c = text[pos];
        if (c == 0 || c == '\r' || c == '\n')
            ok = length <= 0;
        else
            ok = length < 0;
    }
    if (!ok)
        return 0;
    result = uint32_t(value);
    return pos;
}

unsigned DigitCount(uint32_t value, unsigned base)
{
    if (base < 2)
        return 1;
    unsigned digits = 1;
    while (value >= base) {
        value /= base;
        ++digits;
    }
    return digits;
}

} // namespace cfgnumber
