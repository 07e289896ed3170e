#pragma once

#include <QObject>
#include <QString>

class CIniFile;

// Plays one WAV file asynchronously; a missing file or no audio device plays
// nothing. Never waits for the sound.
class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;
    virtual void playWaveFile(const QString &path) = 0;
};

// The numbered sound events and the sound switch: the [sound] section maps
// each event number to a WAV file, `soundOn` ([Options] "Sound") switches all
// of them, and muting around command sequences saves and restores it.
class SoundEvents : public QObject
{
    Q_OBJECT

public:
    static constexpr int EventCount = 19; // events 0 to 18 are named
    static constexpr int NoSound = -1;
    static constexpr int DataReceived = 6;

    // `programDir` is the folder relative file names resolve in.
    SoundEvents(CIniFile &ini, const QString &programDir, QObject *parent = nullptr);

    void setPlayer(SoundPlayer *player) { m_player = player; }
    SoundPlayer *player() const { return m_player; }

    // The name the dialog gives an event ("data received"); empty beyond 18.
    static QString eventName(int event);

    bool soundOn = false;

    // The WAV path of an event's key, or empty when it has no usable value.
    QString soundFileForEvent(const QString &key) const;
    // Plays the event's file while sound is on; returns at once.
    void playEventSound(int event);
    // Plays a file as it stands, whatever the switch (the dialog's Play).
    void playWaveFile(const QString &path);
    // true: saves soundOn and mutes; false: restores the saved value.
    void suppressSounds(bool on);
    void toggleSound();
    // Brings the status bar's icon up to date (iconChanged).
    void showSoundState();
    // The icon as start-up shows it: visible only while sound is on.
    void initIcon();

    bool iconVisible() const { return m_iconVisible; }
    bool iconShowsOn() const { return m_iconOn; }

signals:
    void iconChanged(bool visible, bool soundOn);

private:
    CIniFile &m_ini;
    QString m_programDir;
    SoundPlayer *m_player = nullptr;
    bool m_saved = false;
    bool m_iconVisible = false;
    bool m_iconOn = false;
};
