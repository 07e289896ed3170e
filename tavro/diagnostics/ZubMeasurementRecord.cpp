/*
 * Decodes a status message into a record that persists between messages. parseZubStatus() picks
 * the form by length, reads the common eight bytes and then the extra fields of that form.
 */
#include "ZubMeasurementRecord.h"

namespace {

quint8 byteAt(const QByteArray &bytes, int position)
{
    return quint8(bytes.at(position - 1));
}

qint16 wordAt(const QByteArray &bytes, int position)
{
    // Low byte first and signed: 10 01 gives 272, FF FF gives -1.
    return qint16(quint16(byteAt(bytes, position)) | quint16(byteAt(bytes, position + 1) << 8));
}

} // namespace

int ZubMeasurementRecord::quarterDegrees(qint16 word)
{
    // Widened to int so that negating -32768 cannot overflow.
    const int w = word;
    // Floor division, then the remainder decides: above a half up, a half to
    // the even neighbour.
    const int q = w >= 0 ? w / 4 : -((-w + 3) / 4);
    const int r = w - q * 4;
    if (r > 2 || (r == 2 && (q & 1)))
        return q + 1;
    return q;
}

void ZubMeasurementRecord::parseZubStatusBasic(const QByteArray &bytes)
{
    if (bytes.size() < BasicBytes)
        return;
    status = byteAt(bytes, 1);
    errorFlags = byteAt(bytes, 2);
    temperature = quarterDegrees(wordAt(bytes, 3));
    currentPower = wordAt(bytes, 5);
    powerSetting = byteAt(bytes, 7);
    byte8 = byteAt(bytes, 8);
}

void ZubMeasurementRecord::parseZubStatus(const QByteArray &bytes)
{
    const qsizetype n = bytes.size();
    valid = true;
    extended = false;
    if (n == BasicBytes) {
        parseZubStatusBasic(bytes);
    } else if (n == ScanBytes) {
        parseZubStatusBasic(bytes);
        successfulScans = quint16(wordAt(bytes, 9));
    } else if (n >= NoiseMinBytes && n <= NoiseMaxBytes) {
        // Lengths 14 to 21 share one form; 22 is a form of its own and leaves the noise values
        // untouched.
        parseZubStatusBasic(bytes);
        noiseMin = wordAt(bytes, 9);
        noiseAvg = wordAt(bytes, 11);
        noiseMax = wordAt(bytes, 13);
    } else if (n == ExtendedBytes) {
        parseZubStatusBasic(bytes);
        extended = true;
        activeChannel = byteAt(bytes, 16);
        preferredChannel = byteAt(bytes, 17);
        lastPower = byteAt(bytes, 18);
    } else {
        valid = false;
    }
}
