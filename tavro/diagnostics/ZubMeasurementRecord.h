#pragma once

#include <QByteArray>
#include <QtGlobal>

// The status and measurement message of the UHF reader family, one record for
// the whole run. Its form follows the message length; a field that a message
// does not carry keeps the value of the last message that did. Positions in
// the comments count from 1; words are two bytes, low byte first.
struct ZubMeasurementRecord
{
    // Message lengths of the known forms.
    static constexpr int BasicBytes = 8;
    static constexpr int ScanBytes = 10;
    static constexpr int NoiseMinBytes = 14;
    static constexpr int NoiseMaxBytes = 21;
    static constexpr int ExtendedBytes = 22;

    // Status bit: the configuration is invalid.
    static constexpr quint8 StatusConfigInvalid = 0x40;
    // Error flags: Poti failure, no free channel found during LBT, Synth lock
    // failure (the alarm); Temp. sensor failure, Temperature too high.
    static constexpr quint8 AlarmFlags = 0x64;
    static constexpr quint8 TemperatureFlags = 0x18;

    bool valid = false;
    bool extended = false;
    quint8 status = 0;       // byte 1
    quint8 errorFlags = 0;   // byte 2
    int temperature = 0;     // bytes 3-4 / 4, degrees C
    qint16 currentPower = 0; // bytes 5-6
    quint8 powerSetting = 0; // byte 7
    quint8 byte8 = 0;
    quint16 successfulScans = 0; // bytes 9-10 of the 10-byte form
    qint16 noiseMin = 0;         // bytes 9-10, 11-12, 13-14 (mV)
    qint16 noiseAvg = 0;
    qint16 noiseMax = 0;
    quint8 activeChannel = 0; // bytes 16, 17, 18 of the 22-byte form
    quint8 preferredChannel = 0;
    quint8 lastPower = 0;

    // Takes a message apart by its length; an unknown length leaves valid and
    // extended false and changes nothing else.
    void parseZubStatus(const QByteArray &bytes);
    // Bytes 1 to 8, common to all forms.
    void parseZubStatusBasic(const QByteArray &bytes);
    // Poti, LBT or synthesizer failure.
    bool zubStatusAlarm() const { return (errorFlags & AlarmFlags) != 0; }
    bool temperatureAlarm() const { return (errorFlags & TemperatureFlags) != 0; }

    // A signed word in quarter degrees to whole degrees, halves to the even
    // neighbour.
    static int quarterDegrees(qint16 word);
};
