#pragma once

#include "KelvoWire.h"

#include <QByteArrayView>
#include <QtGlobal>

#include <array>

namespace kelvo::detail {

// The bitwise CRC step as the protocol writes it down: crc ^= b, then eight
// times shift right, XOR-ing 0x8408 when the bit shifted out was set.
constexpr quint16 crcStepBitwise(quint16 crc, quint8 b)
{
    return kelvowire::crcStep(crc, b);
}

constexpr std::array<quint16, 256> makeCrcTable()
{
    std::array<quint16, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[i] = crcStepBitwise(0, quint8(i));
    return table;
}

inline constexpr std::array<quint16, 256> crcTable = makeCrcTable();

} // namespace kelvo::detail

// CRC-16/KERMIT as the Kelvo bus uses it: CCITT polynomial in reflected form
// (0x8408), initial value 0, no final XOR, least significant bit first.
// "123456789" gives 0x2189.
//
// The sender runs it over the start byte and the unstuffed bytes from DST
// through the last data byte and appends it low byte first. A receiver runs it
// over the start byte and every unstuffed inside byte including the two CRC
// bytes: an intact frame leaves 0.
class KelvoCrc
{
public:
    // One byte into a running CRC (table-driven, same result as the bitwise
    // step).
    static constexpr quint16 update(quint16 crc, quint8 b)
    {
        return quint16((crc >> 8) ^ kelvo::detail::crcTable[(crc ^ b) & 0xFF]);
    }

    // The bitwise step, kept for the tests that check the table against it.
    static constexpr quint16 updateBitwise(quint16 crc, quint8 b)
    {
        return kelvo::detail::crcStepBitwise(crc, b);
    }

    // The CRC of `bytes`, continuing from `crc`.
    static quint16 compute(QByteArrayView bytes, quint16 crc = 0);
};
