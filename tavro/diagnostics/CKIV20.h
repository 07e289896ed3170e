#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QtGlobal>

class DiagnosticsText;

// The 19-byte status message of the UHF reader-module generation, one object
// per message. Bytes count from 0; values of two or four bytes are signed,
// low byte first. A field counts as received only when the message reaches
// its last byte; a field not received reads "---".
class CKIV20
{
public:
    static constexpr int MessageBytes = 19;
    static constexpr quint8 StatusTestMode = 0x20;

    // Number texts use `locale` (the system's by default).
    explicit CKIV20(const QLocale &locale = QLocale::system())
        : m_locale(locale)
    {}

    // Nothing for an empty array; else the first min(length, 19) bytes.
    void fillStatusInfos(const QByteArray &bytes);

    int registerRfMode() const { return m_rfMode.received ? m_rfMode.value : 0; }
    int registerTransmitPower() const
    {
        return m_transmitPower.received ? m_transmitPower.value : 0;
    }
    QString AmbientTemperature() const;
    QString PATemperature() const;
    QString RfTransceiverTemperature() const;
    QString transmitPower() const;
    QString ReversePower() const;
    QString AntennaDcResistance() const;
    QString JammerLevel() const;

    // The record as the reader status window shows it.
    void showStatus(DiagnosticsText &text) const;

    // The text of an RF mode; another value its upper-case hexadecimal.
    static QString rfModeText(int mode);
    // "IO status out:4_2_ in:_3_1" for 0xA5.
    static QString ioStatusText(quint8 io);

private:
    struct Field
    {
        qint32 value = 0;
        bool received = false;
    };

    void storeStatusBytes(const QByteArray &bytes, int length);
    QString degrees(const Field &f) const;
    QString tenthsDbm(const Field &f) const;

    QLocale m_locale;
    Field m_status, m_flagsA, m_flagsB, m_rfMode, m_byte4, m_io;
    Field m_ambient, m_pa, m_transceiver;
    Field m_transmitPower, m_reversePower, m_resistance, m_jammer;
};
