#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <variant>

#include <QStringList>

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

// Where a template puts the write dialog's lists: the positions of its
// start block, count and tag type in the lists the dialog shows.
struct TemplateChoice
{
    QString data;
    int blockPosition = -1;
    int countPosition = -1;
    int tagTypePosition = -1;
};

namespace modTagTemplates {

// Finds the template's block and count texts and its tag-type code in the
// dialog's lists; a value the lists do not hold gives the error text of the
// write dialog `formName` instead.
std::variant<TemplateChoice, QString>
applyTemplate(const WriteTemplate &entry, const QStringList &blockTexts,
              const QStringList &countTexts, const QList<int> &tagTypeCodes,
              const QString &formName = QStringLiteral("frmWrite"));

} // namespace modTagTemplates
