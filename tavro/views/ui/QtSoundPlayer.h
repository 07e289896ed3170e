#pragma once

#include "AudioModule.h"
#include "SoundEvents.h"

// Plays WAV files through the audio module: asynchronously, silent without
// an audio device, without the module or for a missing file. The module is
// loaded when the first existing file plays.
class QtSoundPlayer : public SoundPlayer
{
public:
    void playWaveFile(const QString &path) override;

private:
    AudioModule m_audio;
};
