/*
 * Builds a square wave in memory as 16-bit little-endian mono samples and hands it to the default
 * audio output, refusing zero or negative input first.
 */
#include "SpeakerBeep.h"

#include <QtEndian>

SpeakerBeep::SpeakerBeep(QObject *parent)
    : QObject(parent)
{}

QByteArray SpeakerBeep::toneSamples(int hz, int ms, int sampleRate)
{
    constexpr qint16 Level = 8192;
    // Widened to 64 bits before multiplying; 100 ms at 22050 Hz gives 2205 samples, so 4410 bytes.
    const qint64 count = qint64(sampleRate) * qMax(0, ms) / 1000;
    QByteArray samples(count * 2, Qt::Uninitialized);
    for (qint64 i = 0; i < count; ++i) {
        // The sign of the half period the sample falls in.
        const bool high = hz > 0 && (i * 2 * hz / sampleRate) % 2 == 0;
        qToLittleEndian<qint16>(high ? Level : qint16(-Level), samples.data() + 2 * i);
    }
    return samples;
}

bool SpeakerBeep::beep(int hz, int ms)
{
    if (hz <= 0 || ms <= 0)
        return false;
    AudioOutput *output = m_audio.output();
    return output && output->playSamples(toneSamples(hz, ms, SampleRate), SampleRate);
}
