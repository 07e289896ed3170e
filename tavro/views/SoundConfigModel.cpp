/*
 * Edits the sound file of each event in a sorted list of text lines, apart from the stored
 * settings. load fills the list and the switch, setFile changes only the list, and save writes
 * both back and applies the switch to SoundEvents. load has to run before save, or the switch is
 * stored from its default, off.
 */
#include "SoundConfigModel.h"

#include "CIniFile.h"
#include "SoundEvents.h"

#include <algorithm>

SoundConfigModel::SoundConfigModel(CIniFile &ini, SoundEvents &sounds)
    : m_ini(ini)
    , m_sounds(sounds)
{}

void SoundConfigModel::load()
{
    m_lines.clear();
    for (int event = 0; event < SoundEvents::EventCount; ++event) {
        // Exactly NameWidth characters, since fileOf and setFile split the line there: "command
        // executed" has 16 and gets 9 spaces.
        const QString name =
            SoundEvents::eventName(event).leftJustified(NameWidth, QLatin1Char(' '), true);
        const QString value =
            m_ini.GetString(QStringLiteral("sound"), QString::number(event), QString());
        m_lines.append({name + value, event});
    }
    // A sorted list box: alphabetical, without regard to case.
    std::stable_sort(m_lines.begin(), m_lines.end(), [](const Line &a, const Line &b) {
        // Sorting parts row from event number, hence Line::event: "afi written succesfully", event
        // 18, lands in row 0.
        return a.text.compare(b.text, Qt::CaseInsensitive) < 0;
    });
    useSounds = m_sounds.soundOn;
}

QString SoundConfigModel::fileOf(int row) const
{
    if (row < 0 || row >= m_lines.size())
        return {};
    return m_lines.at(row).text.mid(NameWidth);
}

void SoundConfigModel::setFile(int row, const QString &path)
{
    if (row < 0 || row >= m_lines.size())
        return;
    Line &line = m_lines[row];
    line.text = line.text.left(NameWidth) + path;
}

void SoundConfigModel::play(int row)
{
    const QString file = fileOf(row);
    if (!file.isEmpty())
        m_sounds.playWaveFile(file);
}

void SoundConfigModel::save()
{
    for (const Line &line : std::as_const(m_lines))
        m_ini.WriteString(QStringLiteral("sound"), QString::number(line.event),
                          line.text.mid(NameWidth));
    m_ini.WriteNumber(QStringLiteral("options"), QStringLiteral("sound"), useSounds ? -1 : 0);
    // Set before showSoundState, which reads soundOn.
    m_sounds.soundOn = useSounds;
    m_sounds.showSoundState();
}
