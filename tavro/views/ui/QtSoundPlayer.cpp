#include "QtSoundPlayer.h"

#include <QFileInfo>

void QtSoundPlayer::playWaveFile(const QString &path)
{
    // A missing file plays nothing (and loads nothing).
    if (!QFileInfo(path).isFile())
        return;
    if (AudioOutput *output = m_audio.output())
        output->playWaveFile(path);
}
