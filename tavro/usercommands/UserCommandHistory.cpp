/*
 * Keeps the recently used commands in a Qt item model, so the list filled from the settings file
 * is the same one a view can show.
 */
#include "UserCommandHistory.h"

#include "CIniFile.h"
#include "mox.h"

namespace {
const QString section = QStringLiteral("UserCommands");
}

void UserCommandHistory::load(const CIniFile &ini)
{
    m_list.clear();
    for (int i = 1; i <= savedEntries; ++i) {
        const QString value = ini.GetString(section, QString::number(i), QString());
        // Gaps close up: with "2" empty, the value of "3" becomes the second entry, and a save
        // straight after writes it under "2".
        if (!value.isEmpty())
            m_list.appendRow(new QStandardItem(value));
    }
}

void UserCommandHistory::save(CIniFile &ini) const
{
    const int n = qMin(savedEntries, m_list.rowCount());
    for (int i = 0; i < n; ++i)
        ini.WriteString(section, QString::number(i + 1), m_list.item(i)->text());
}

void UserCommandHistory::add(const QString &command)
{
    mox::addRecentToList(&m_list, command, 0);
}

QStringList UserCommandHistory::entries() const
{
    QStringList out;
    for (int i = 0; i < m_list.rowCount(); ++i)
        out << m_list.item(i)->text();
    return out;
}
