#pragma once

#include <QByteArray>
#include <QStringView>
#include <QtGlobal>

// The status header of the long-range HF reader (device type 0x2026), held
// once in the reader state and overwritten by each status reply. The bus
// reply carries the noise words low byte first, the ASCII text high byte
// first.
struct LongRangeStatusRecord
{
    // Bytes of the record in a reply (after the bus reply's leading byte).
    static constexpr int RecordBytes = 11;
    // Status bit 0: the RF stage is not working.
    static constexpr quint8 StatusRfStageDown = 0x01;

    quint8 status = 0;
    // 0x01 RF hardware, 0x02 noise, 0x04 impedance low, 0x08 impedance high,
    // 0x10 RF power calibration, 0x20 temperature warning, 0x80 temperature
    // alarm.
    quint8 flags = 0;
    quint8 power = 0; // 0.1 W
    quint8 modulation = 0;
    quint8 temperature = 0;
    quint16 minNoise = 0; // mV
    quint16 avgNoise = 0;
    quint16 maxNoise = 0;

    // From the bus reply's data after its first byte; false, and nothing
    // changes, when fewer than RecordBytes bytes came.
    bool fromBytes(const QByteArray &bytes);
    // From the hexadecimal pairs 1 to 11 of a reply text; a missing or
    // broken pair reads 0.
    void fromHexText(QStringView text);
};
