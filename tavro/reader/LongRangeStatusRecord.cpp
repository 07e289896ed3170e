/*
 * Decodes the long-range reader's status header into one record from either reply form: bus data
 * indexed from 0, or text whose hexadecimal pairs are counted from 1.
 */
#include "LongRangeStatusRecord.h"

#include "AsciiReplies.h"

bool LongRangeStatusRecord::fromBytes(const QByteArray &bytes)
{
    // Checked before the first assignment, so a short reply leaves the previous record whole.
    if (bytes.size() < RecordBytes)
        return false;
    const auto at = [&](int i) { return quint8(bytes.at(i)); };
    status = at(0);
    flags = at(1);
    power = at(2);
    modulation = at(3);
    temperature = at(4);
    // The bytes 0x2C 0x01 give 0x012C, 300 mV.
    minNoise = quint16(at(6) << 8 | at(5));
    avgNoise = quint16(at(8) << 8 | at(7));
    maxNoise = quint16(at(10) << 8 | at(9));
    return true;
}

void LongRangeStatusRecord::fromHexText(QStringView text)
{
    const auto at = [&](int n) { return AsciiReplies::replyByteAt(text, n); };
    status = quint8(at(1));
    flags = quint8(at(2));
    power = quint8(at(3));
    modulation = quint8(at(4));
    temperature = quint8(at(5));
    minNoise = quint16(at(6) << 8 | at(7));
    avgNoise = quint16(at(8) << 8 | at(9));
    maxNoise = quint16(at(10) << 8 | at(11));
}
