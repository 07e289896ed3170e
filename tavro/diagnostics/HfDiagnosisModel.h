#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The HF diagnosis measurement: the RF level the reader measured on each of
// its channels, the frequency of the first channel and the spacing. Replies
// are taken over whole or not at all; the poll ticks without an accepted
// reply are counted, and the fifth clears the display.
class HfDiagnosisModel
{
public:
    // The request byte and the first byte of the reply.
    static constexpr quint8 RequestByte = 0xFF;
    static constexpr int HeaderBytes = 10;
    static constexpr int MinimumBytes = 12;
    static constexpr int MaxChannels = 64;
    static constexpr int SilentTicksToClear = 5;
    // A level byte b is b - LevelOffset dBm; the chart runs up to ScaleTop.
    static constexpr int LevelOffset = 128;
    static constexpr int ScaleTop = 255;

    // Takes the reply's data over when it is one: at least 12 bytes, the
    // count byte equal to the length less 10 and at most 64 channels.
    bool accept(const QByteArray &data);
    // A poll tick without an accepted reply since the last: true when this
    // tick clears the display.
    bool silentTick();
    void clear();

    qint32 firstFrequency() const { return m_f; }
    qint32 spacing() const { return m_df; }
    int channelCount() const { return m_n; }
    // The level byte of channel i (1 to n); 0 outside.
    int level(int channel) const;
    int silentTicks() const { return m_silent; }

    // The text list: F and dF in MHz with the given decimal separator, then
    // "i,level" per channel, each line ending CR LF.
    QString textList(QChar decimalPoint) const;
    // The axis text, always with a point: "F=865.70MHz / dF=0.20MHz".
    QString axisText() const;
    // A frequency in Hz as MHz with two decimals and "MHz".
    static QString megahertz(qint32 hz, QChar decimalPoint);

private:
    qint32 m_f = 0;
    qint32 m_df = 0;
    int m_n = 0;
    quint8 m_values[MaxChannels + 1] = {};
    int m_silent = 0;
};
