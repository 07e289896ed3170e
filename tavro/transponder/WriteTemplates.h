#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

class CIniFile;

// Named data sets of the write dialogs, one per key of [WriteTemplates]:
// "name,startBlock,count,tagType,data". The key's name plays no part.
struct WriteTemplate
{
    QString name;
    qint16 startBlock = 0;
    qint16 count = 0;
    qint16 tagType = 0;
    QString data;
};

namespace modTagTemplates {

inline const QString Section = QStringLiteral("WriteTemplates");

// One value; nothing for an empty value or fewer than five fields (fields
// after the fifth are ignored, so the data cannot hold a comma).
std::optional<WriteTemplate> parseTemplate(const QString &value);
// Every valid key of the section, in file order.
QList<WriteTemplate> loadTemplates(const CIniFile &ini);

} // namespace modTagTemplates
