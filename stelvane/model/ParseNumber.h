#pragma once

// Numbers in posted form texts.

#include <cstdint>

namespace cfgnumber {

// Reads a number from text into result and gives the characters used, 0 on
// failure. length 0: the text ends at a NUL (at most 1023 characters are
// looked at); length > 0: exactly that many characters; length < 0: at most
// -length characters, a prefix. A leading "0x"/"0X" (length 0 or at least 3)
// switches to base 16. A value beyond 32 bits fails.
unsigned ParseNumber(uint32_t &result, const char *text, int length, unsigned base);

// The digits of value in base, at least 1.
unsigned DigitCount(uint32_t value, unsigned base);

} // namespace cfgnumber
