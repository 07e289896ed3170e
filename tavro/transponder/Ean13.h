#pragma once

#include <QString>

#include <array>

// The EAN-13 symbol of a 13-character code: the code as drawn, the three
// digit groups under it and the 95 modules of bars ("1") and spaces ("0").
// No check digit is computed or verified; a character that is not a digit
// is encoded as 0.
namespace ean13 {

inline constexpr int CodeLength = 13;
// The symbol with its quiet zones: 12 digits of 7 modules, 11 guard modules
// and 7 quiet modules on each side.
inline constexpr int DigitModules = 7;
inline constexpr int QuietModules = 7;
inline constexpr int SymbolModules = 95;
inline constexpr int TotalModules = DigitModules * 12 + 11 + 2 * QuietModules;
// Where the digit groups stand, in modules from the left edge, and their
// width (the first digit sits in the left quiet zone).
inline constexpr int LeftGroupStart = 10;
inline constexpr int RightGroupStart = 57;
inline constexpr int GroupModules = 42;

// The last 13 characters of thirteen "0" followed by `code`.
QString normalizedCode(const QString &code);
// The number sets ("A" or "B") of digits 2 to 7 chosen by the leading digit.
QString leftParity(int leadingDigit);
// The 95 modules of the (normalised) code.
QString moduleString(const QString &code);
// The texts under the symbol: the leading digit's value, characters 2-7 and
// characters 8-13.
std::array<QString, 3> labels(const QString &code);
// Modules 1-3, 46-50 and 93-95 (counted from 1) are guard bars, drawn longer.
bool isGuardModule(int module);

} // namespace ean13
