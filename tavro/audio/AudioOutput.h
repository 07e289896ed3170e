#pragma once

#include <QByteArray>
#include <QString>

// What the audio module plays. Nothing waits for a sound to end; without an
// audio device every sound is silent.
class AudioOutput
{
public:
    virtual ~AudioOutput() = default;

    // A WAV file, asynchronously; a file that cannot be played is silent.
    virtual void playWaveFile(const QString &path) = 0;
    // 16-bit signed little-endian mono samples at `sampleRate`. False when
    // they cannot start (no device, format not taken): nothing sounds.
    virtual bool playSamples(const QByteArray &samples, int sampleRate) = 0;
};

// The module's one entry point: a new output the caller owns. Its name as
// the loader looks it up.
#define TAVRO_AUDIO_CREATE_SYMBOL "tavroAudioCreate"
using TavroAudioCreate = AudioOutput *(*)();
