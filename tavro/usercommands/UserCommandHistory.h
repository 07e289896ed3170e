#pragma once

#include <QStandardItemModel>
#include <QStringList>

class CIniFile;

// The Command Builder's history, most recent first: at most 101 entries in
// memory, the first ten kept in [UserCommands] "1" to "10".
class UserCommandHistory
{
public:
    static constexpr int savedEntries = 10;

    // [UserCommands] "1" .. "10", empty values skipped.
    void load(const CIniFile &ini);
    // The first ten entries back to "1" ...; keys beyond the list stay.
    void save(CIniFile &ini) const;
    void add(const QString &command);
    QStringList entries() const;
    QStandardItemModel *model() { return &m_list; }

private:
    QStandardItemModel m_list;
};
