/*
 * Keeps the scan settings used last as text lines in a list model and copies the first ten to and
 * from the ini file. Row 0 is the newest and matches Recent1 and menu entry 1, so the numbers used
 * outside are one above the row. Lines are turned into settings or captions when asked for.
 */
#include "RecentScanSettings.h"

#include "CIniFile.h"
#include "mox.h"

namespace {
const QString kScanSection = QStringLiteral("ScanSettings");

QString recentKey(int i)
{
    return QStringLiteral("Recent") + QString::number(i);
}
} // namespace

void RecentScanSettings::loadRecentScanSettings(const CIniFile &ini)
{
    m_list.clear();
    for (int i = 1; i <= StoredLines; ++i) {
        const QString line = ini.GetString(kScanSection, recentKey(i), QString());
        // Empty keys are skipped and the rows close up: with Recent1 and Recent3 filled, the
        // latter becomes row 1.
        if (!line.isEmpty())
            m_list.appendRow(new QStandardItem(line));
    }
}

void RecentScanSettings::saveRecentScanSettings(CIniFile &ini) const
{
    const QStringList all = lines();
    // Bounded by the list as well, so at(i - 1) stays in range.
    for (int i = 1; i <= StoredLines && i <= all.size(); ++i)
        ini.WriteString(kScanSection, recentKey(i), all.at(i - 1));
}

void RecentScanSettings::rememberScanSettings(const ScanSettings &settings, CIniFile &ini)
{
    mox::addRecentToList(&m_list, settings.toIniString(), 0);
    saveRecentScanSettings(ini);
}

QStringList RecentScanSettings::lines() const
{
    QStringList out;
    for (int r = 0; r < m_list.rowCount(); ++r)
        out << m_list.index(r, 0).data(Qt::DisplayRole).toString();
    return out;
}

QStringList RecentScanSettings::menuCaptions() const
{
    QStringList out;
    for (const QString &line : lines())
        out << ScanSettings::iniStringToCaption(line, m_presenter);
    return out;
}

ScanSettings RecentScanSettings::entry(int i) const
{
    if (i < 1 || i > m_list.rowCount())
        return {};
    return ScanSettings::fromIniString(m_list.index(i - 1, 0).data(Qt::DisplayRole).toString(),
                                       m_presenter);
}
