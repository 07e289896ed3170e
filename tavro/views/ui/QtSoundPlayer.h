#pragma once

#include "SoundEvents.h"

#include <QHash>
#include <QObject>

class QSoundEffect;

// Plays WAV files through QSoundEffect: asynchronous, silent without an
// audio device or for a missing file. The effects of recent files are kept
// so a repeated event does not load its file again.
class QtSoundPlayer : public QObject, public SoundPlayer
{
    Q_OBJECT

public:
    static constexpr int MaxCachedFiles = 32;

    explicit QtSoundPlayer(QObject *parent = nullptr);
    void playWaveFile(const QString &path) override;

private:
    QHash<QString, QSoundEffect *> m_effects;
};
