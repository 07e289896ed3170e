#include "QtSoundPlayer.h"

#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

QtSoundPlayer::QtSoundPlayer(QObject *parent)
    : QObject(parent)
{}

void QtSoundPlayer::playWaveFile(const QString &path)
{
    // A missing file plays nothing (and loads nothing).
    if (!QFileInfo(path).isFile())
        return;
    QSoundEffect *effect = m_effects.value(path);
    if (!effect) {
        if (m_effects.size() >= MaxCachedFiles) {
            qDeleteAll(m_effects);
            m_effects.clear();
        }
        effect = new QSoundEffect(this);
        effect->setSource(QUrl::fromLocalFile(path));
        m_effects.insert(path, effect);
    }
    // Loads in the background and plays when ready; never waits.
    effect->play();
}
