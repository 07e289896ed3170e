#pragma once

#include <QtGlobal>

// Taking 32-bit and 16-bit numbers apart into bytes and words and putting them
// together again, with the sign rules the reader replies need.
namespace modDataTypes {

// Bits 8 to 15.
inline quint8 hiByte(qint32 value)
{
    return static_cast<quint8>((static_cast<quint32>(value) >> 8) & 0xFF);
}
// Bits 0 to 7.
inline quint8 loByte(qint16 value)
{
    return static_cast<quint8>(static_cast<quint16>(value) & 0xFF);
}
// Bits 16 to 31 as a signed number.
inline qint16 hiWord(qint32 value)
{
    return static_cast<qint16>(static_cast<quint32>(value) >> 16);
}
// Bits 0 to 15, sign-extended from bit 15.
inline qint16 loWordSigned(qint32 value)
{
    return static_cast<qint16>(static_cast<quint32>(value) & 0xFFFF);
}
// high * 65536 + the low word taken as unsigned.
inline qint32 makeLong(qint16 lowWord, qint16 highWord)
{
    return static_cast<qint32>((static_cast<quint32>(static_cast<quint16>(highWord)) << 16) |
                               static_cast<quint16>(lowWord));
}
// Four bytes, least significant first.
qint32 makeLongFromBytes(quint8 b0, quint8 b1, quint8 b2, quint8 b3);
// The byte as a signed 8-bit number.
inline qint16 byteToInt(quint8 value)
{
    return static_cast<qint8>(value);
}
// high * 256 + low, 0 to 65535.
inline qint32 bytesToVariantLong(quint8 high, quint8 low)
{
    return high * 256 + low;
}

} // namespace modDataTypes
