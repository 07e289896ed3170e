#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QtGlobal>

// Conversions between texts, hexadecimal texts and byte arrays, the digit key
// filter and path and file helpers. They fix the byte orders the bus commands
// depend on: serial numbers and device types go into the set-address and
// configure-reader commands least significant byte first, passwords and keys
// into transponder commands padded to their length.
//
// Texts become bytes one byte per character in the program's code page
// (ansi::); hexadecimal texts are read in pairs from their first character as
// hexPairsToBytes() reads them. Path helpers take "/" and "\" as folder
// separators. (The helpers that work on windows and controls are in
// utlWidgets.)
namespace utl {

// Whether the element `index` of a control array exists. Control arrays are
// run-time lists of menu entries or controls addressed by index (the COM
// entries of the port menus): a map from index to a guarded pointer (QMap or
// QHash of QPointer). An element that was never created, was removed or has
// been deleted reads as missing.
template <typename ControlArray>
bool controlArrayItemExists(const ControlArray &items, qint16 index)
{
    const auto it = items.constFind(index);
    return it != items.constEnd() && !it.value().isNull();
}

// The bytes of `text` (its hexadecimal pairs when `isHex`, else its code-page
// bytes), brought to `length`: 0 keeps them as they are, more bytes are cut
// to the first `length`, fewer are padded with 00 in front (`padMode` 1) or
// behind (`padMode` 2); any other `padMode` leaves them unpadded.
QByteArray stringToBytes(QStringView text, bool isHex, qint16 length, qint16 padMode);

// A hexadecimal number as bytes, least significant first: the text is padded
// with "0" in front to `length` digits, then read in pairs from its end.
// A longer text is not cut; the first digit of an odd-length text is not
// used. "12345678" gives 78 56 34 12; "1234" with length 8 gives 34 12 00 00.
QByteArray hexToBytesLsbFirst(QStringView text, qint16 length);

// Key filter of decimal entry fields: Backspace (8), Enter (13), Esc (27) and
// "0" to "9" pass; any other code becomes 0, which drops the key (the text box
// beeps).
void digitKeyFilter(qint16 &keyAscii);

// The first `width` characters of `text`, with "0" put in front up to `width`.
QString zeroPadToWidth(QStringView text, qint32 width);

// Each byte as its code-page character; bytes below 32 as ".".
QString bytesToPrintable(QByteArrayView bytes);

// The program folder, ending in exactly one "/".
QString appPath();

// True when the path exists and is not a folder; false on any failure.
bool fileExists(const QString &path);

// The path up to and including its last folder separator; empty without one.
QString pathOfFile(QStringView path);
// The part after the last folder separator; the whole path without one.
QString fileNameOf(QStringView path);

// The decimal number that follows the first occurrence of `key` in `text`
// (case-sensitive), rounded to a whole number with halves to the even
// neighbour; `defaultValue` when the key is absent. Blanks, tabs and line
// feeds are skipped, reading stops at the first character that does not
// belong to a number, and no number at all reads 0. Values beyond the 32-bit
// range give its nearest end.
qint32 valueAfterKey(QStringView text, QStringView key, qint32 defaultValue);

// Hexadecimal digits upper-cased, every other character "0"; same length.
QString sanitizeHex(QStringView text);

// Two upper-case digits per byte, joined by `delimiter`.
QString bytesToHexDelimited(QByteArrayView bytes, QStringView delimiter);

// Four bytes, most significant first, as a two's-complement number.
qint32 bytesToLong(quint8 b3, quint8 b2, quint8 b1, quint8 b0);
// The inverse of bytesToLong.
void longToBytes(qint32 value, quint8 &b3, quint8 &b2, quint8 &b1, quint8 &b0);

// Compares as unsigned 32-bit numbers: 1 when `a` is larger, -1 when smaller,
// 0 when equal.
int compareUnsigned(qint32 a, qint32 b);

inline QString iif(bool condition, const QString &a, const QString &b)
{
    return condition ? a : b;
}

// One byte per pair from the first character ("ABC" gives AB 0C); an empty
// text gives one 00 byte.
QByteArray hexToBytes(QStringView text);

// The bytes up to the first 00 (or the end) as code-page text, at most
// `maxLength` characters when it is not 0.
QString bytesToCString(QByteArrayView bytes, qint16 maxLength = 0);

} // namespace utl
