#pragma once

#include "AudioModule.h"

#include <QObject>

// The speaker beep: a tone of a frequency for a number of milliseconds,
// played on the default audio output through the audio module without
// waiting for it. Where there is no audio output (or module), or it takes no
// 16-bit mono samples, it is silent.
class SpeakerBeep : public QObject
{
    Q_OBJECT

public:
    static constexpr int SampleRate = 22050;

    explicit SpeakerBeep(QObject *parent = nullptr);

    // False when the tone could not start (no device): nothing sounds.
    bool beep(int hz, int ms);
    // The samples of a tone: a square wave at a quarter of full scale.
    static QByteArray toneSamples(int hz, int ms, int sampleRate);

private:
    AudioModule m_audio;
};
