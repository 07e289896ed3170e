#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// Texts the reply parsers and the data and monitor windows share: tag-type
// names as the reader family numbers them, the optional reformatting of
// serial numbers, and the escaped form of received ASCII characters.
namespace mox {

// The general tag-type table; a code without a name gives an empty text.
QString generalTagTypeName(int tagType);
// The LF readers' table.
QString lfTagTypeName(int tagType);
// The Gen2 chip suffix by the TID model number ("/Impinj Monza 4E"), empty
// for other chips.
QString gen2ChipSuffix(int chipModel);

// The name under which the reader family `deviceType` knows the tag type.
QString tagTypeName(int tagType, qint32 deviceType);
// The name of a UHF tag record's tag type, with the chip suffix for Gen2.
QString gen2TagTypeName(int tagType, int chipModel);

// The whole bit sequence of the bytes mirrored: the last bit becomes the
// first. (cHexDez::revBin only reverses the byte order, cHexDez::mirrorHex
// only the bits inside each byte; this is both.)
QByteArray mirrorBits(const QByteArray &bytes);

// The serial number as shown: unchanged unless `formatSerialNo` ([DataWindow]
// "FormatSerialNo") is on and the tag type is 9, 10 or 11. A number the
// converter cannot hold (more than 256 bits) is returned unchanged.
QString formatTagNumber(int tagType, const QString &serialHex, bool formatSerialNo);
// The three formats, each on the bit-mirrored number; they throw
// std::overflow_error for more than 256 bits.
QString reverseHexBits(const QString &hex);
QString formatTagNumberSplit(const QString &hex);
QString formatTagNumber16(const QString &hex);

// Received ASCII-protocol characters for the monitor: codes below 32 and
// from 128 as "<XX>"; a line break (CR LF) follows each LF.
QString escapeControlChars(QStringView text);

} // namespace mox
