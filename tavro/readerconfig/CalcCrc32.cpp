/*
 * Computes the CRC one byte at a time through a table built at compile time, whose entry n is n
 * after eight single-bit steps.
 */
#include "CalcCrc32.h"

#include <array>

namespace {
constexpr std::array<quint32, 256> makeTable()
{
    std::array<quint32, 256> table{};
    for (quint32 n = 0; n < 256; ++n) {
        quint32 c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ CalcCrc32::Polynomial : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr std::array<quint32, 256> Table = makeTable();
} // namespace

quint32 CalcCrc32::crc32(QByteArrayView bytes)
{
    quint32 crc = Initial;
    for (char ch : bytes)
        crc = (crc >> 8) ^ Table[(crc ^ quint8(ch)) & 0xFF];
    // Empty input gives 0, the complement of the all-ones start.
    return ~crc;
}
