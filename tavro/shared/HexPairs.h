#pragma once

#include <QByteArray>
#include <QStringView>

// Reading hexadecimal text the way the byte buffers and the number converter
// do. Such text carries no separators: it is cut from its first character into
// pairs of two characters (the last "pair" of an odd-length text is its single
// last character) and each pair becomes one byte.
//
// A pair is read as a hexadecimal number, digits in either case. Blanks, tabs
// and line feeds inside the pair are skipped; reading stops at the first other
// character that is not a hexadecimal digit. So:
//   "0a1B" -> 0A 1B        "ABC" -> AB 0C       "ZZ" -> 00      "1Z" -> 01
//   "01 02" -> 01 00 02    (pairs "01", " 0", "2")
//   " F" -> 0F             "F " -> 0F           "\r1" -> 00
// Nothing here fails: any text yields exactly (length + 1) / 2 bytes.

// The value of one pair (one or two characters; longer views are read in full,
// keeping the low 8 bits).
quint8 hexPairValue(QStringView pair);

// The bytes of a whole hexadecimal text, one per pair.
QByteArray hexPairsToBytes(QStringView text);

// Appends the bytes of `text` to `out` (no temporary array).
void appendHexPairs(QByteArray &out, QStringView text);
