#pragma once

#include "AudioOutput.h"

#include <QHash>
#include <QObject>

class QSoundEffect;

// Plays WAV files through QSoundEffect and samples through QAudioSink. The
// effects of recent files are kept so a repeated event does not load its
// file again.
class QtAudioOutput : public QObject, public AudioOutput
{
    Q_OBJECT

public:
    static constexpr int MaxCachedFiles = 32;

    void playWaveFile(const QString &path) override;
    bool playSamples(const QByteArray &samples, int sampleRate) override;

private:
    QHash<QString, QSoundEffect *> m_effects;
};
