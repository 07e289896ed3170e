#pragma once

#include <QList>
#include <QString>

class CIniFile;
class SoundEvents;

// The sound configuration dialog's list without the window: one line per
// event, its name padded or cut to 25 characters followed by the stored
// value, sorted by the line; Save writes [sound] and [Options] "Sound".
class SoundConfigModel
{
public:
    static constexpr int NameWidth = 25;

    struct Line
    {
        QString text;
        int event = 0;
    };

    SoundConfigModel(CIniFile &ini, SoundEvents &sounds);

    // Fills the list from [sound] and "Use Sounds" from soundOn.
    void load();
    const QList<Line> &lines() const { return m_lines; }
    // The value of a line (from its 26th character on); empty for no line.
    QString fileOf(int row) const;
    // The chosen file for a line, or no file.
    void setFile(int row, const QString &path);
    void clear(int row) { setFile(row, QString()); }
    // Plays the line's file as it stands, whatever the switches.
    void play(int row);
    // Writes every line's key, then the switch, and applies it.
    void save();

    bool useSounds = false;

private:
    CIniFile &m_ini;
    SoundEvents &m_sounds;
    QList<Line> m_lines;
};
