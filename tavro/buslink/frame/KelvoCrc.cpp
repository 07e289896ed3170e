/*
 * Runs the table-driven CRC over a byte range and checks one table result against the bitwise step
 * at compile time.
 */
#include "KelvoCrc.h"

static_assert(KelvoCrc::update(KelvoCrc::update(0x1234, 0x31), 0xA7) ==
              KelvoCrc::updateBitwise(KelvoCrc::updateBitwise(0x1234, 0x31), 0xA7));

quint16 KelvoCrc::compute(QByteArrayView bytes, quint16 crc)
{
    for (char c : bytes)
        crc = update(crc, quint8(c));
    return crc;
}
