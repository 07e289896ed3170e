/*
 * Turns event numbers into wave file paths and passes them to a player, and tracks how the sound
 * icon should look. playEventSound obeys soundOn and looks the file up in the settings, while
 * playWaveFile plays a given path whatever the switch. Icon changes go out through iconChanged;
 * suppressSounds changes soundOn without sending it.
 */
#include "SoundEvents.h"

#include "CIniFile.h"
#include "mox.h"

#include <QDir>

namespace {

// The position in this table is the event number, which is also the key under [sound], so
// reordering names would attach stored files to other events.
const char *const EventNames[SoundEvents::EventCount] = {"command executed",
                                                         "command failed",
                                                         "command refused",
                                                         "command accepted",
                                                         "configuration received",
                                                         "configuration updated",
                                                         "data received",
                                                         "write successful",
                                                         "write failed",
                                                         "invalid command",
                                                         "invalid parameter",
                                                         "invalid configuration",
                                                         "no read",
                                                         "read failed",
                                                         "error",
                                                         "status received",
                                                         "version received",
                                                         "security status received",
                                                         "afi written succesfully"};

} // namespace

SoundEvents::SoundEvents(CIniFile &ini, const QString &programDir, QObject *parent)
    : QObject(parent)
    , m_ini(ini)
    , m_programDir(programDir)
{}

QString SoundEvents::eventName(int event)
{
    if (event < 0 || event >= EventCount)
        return {};
    return QLatin1String(EventNames[event]);
}

QString SoundEvents::soundFileForEvent(const QString &key) const
{
    QString v = m_ini.GetString(QStringLiteral("sound"), key, QString());
    // A shorter value means no sound, and the check also makes reading the second character below
    // valid.
    if (v.size() < 2)
        return {};
    if (mox::fileExtension(v).isEmpty())
        v += QStringLiteral(".wav");
    // Both tests look at the value before the backslashes are replaced. Afterwards a UNC name
    // would have lost its second backslash, and a single leading backslash would pass for a POSIX
    // absolute path.
    const QChar second = v.at(1);
    const bool posixAbsolute = v.startsWith(QLatin1Char('/'));
    v.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A drive letter or a UNC name is taken as it stands (with "/" for "\"),
    // as is a POSIX absolute path; everything else, a single leading "\"
    // included, lies in the program folder.
    if (posixAbsolute || second == QLatin1Char('\\') || second == QLatin1Char(':'))
        return v;
    // cleanPath also folds the double slash left by a leading backslash: "\ding.wav" becomes
    // "/ding.wav" and ends up directly in the program folder.
    return QDir::cleanPath(m_programDir + QLatin1Char('/') + v);
}

void SoundEvents::playEventSound(int event)
{
    if (!soundOn || event == NoSound)
        return;
    const QString path = soundFileForEvent(QString::number(event));
    if (!path.isEmpty())
        playWaveFile(path);
}

void SoundEvents::playWaveFile(const QString &path)
{
    // Without a player the call does nothing.
    if (m_player && !path.isEmpty())
        m_player->playWaveFile(path);
}

void SoundEvents::suppressSounds(bool on)
{
    if (on) {
        // There is one saved value, so calls belong in pairs, on and then off. A second "on" in a
        // row would save the silenced state, and the following "off" would restore that.
        m_saved = soundOn;
        soundOn = false;
    } else {
        soundOn = m_saved;
    }
}

void SoundEvents::toggleSound()
{
    soundOn = !soundOn;
    showSoundState();
}

void SoundEvents::showSoundState()
{
    if (soundOn) {
        m_iconOn = true;
        m_iconVisible = true;
    } else if (m_iconVisible) {
        // Once shown, the icon stays visible and only switches to its off look; an icon that was
        // hidden stays hidden while sound is off.
        m_iconOn = false;
    }
    emit iconChanged(m_iconVisible, m_iconOn);
}

void SoundEvents::initIcon()
{
    // Unlike showSoundState, this hides the icon when sound is off, so it first appears when sound
    // is turned on and showSoundState runs.
    m_iconVisible = soundOn;
    m_iconOn = soundOn;
    emit iconChanged(m_iconVisible, m_iconOn);
}
