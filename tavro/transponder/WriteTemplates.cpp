/*
 * Reads write templates from the ini section and finds where one lands in a dialog's lists.
 * loadTemplates hands each value to parseTemplate and skips those it refuses; applyTemplate later
 * matches one record against the lists the dialog passes in.
 */
#include "WriteTemplates.h"

#include "CIniFile.h"

#include <QStringList>

namespace modTagTemplates {
namespace {

constexpr int FieldCount = 5;

// Blanks around a number are dropped before parsing, and the result is narrowed to 16 bits. Name
// and data do not pass through here and keep their blanks.
qint16 leadingNumber(const QString &field)
{
    return static_cast<qint16>(CIniFile::parseNumber(field.trimmed()));
}

} // namespace

std::optional<WriteTemplate> parseTemplate(const QString &value)
{
    if (value.isEmpty())
        return std::nullopt;
    const QStringList fields = value.split(QLatin1Char(','));
    // Empty fields count, so "a,1,2,3," has five and is accepted with empty data.
    if (fields.size() < FieldCount)
        return std::nullopt;
    WriteTemplate entry;
    entry.name = fields[0];
    entry.startBlock = leadingNumber(fields[1]);
    entry.count = leadingNumber(fields[2]);
    entry.tagType = leadingNumber(fields[3]);
    entry.data = fields[4];
    return entry;
}

QList<WriteTemplate> loadTemplates(const CIniFile &ini)
{
    QList<WriteTemplate> table;
    // One read for the whole list: thousands of templates load at once.
    for (const auto &[key, value] : ini.GetSectionEntries(Section)) {
        if (auto entry = parseTemplate(value))
            table.append(*entry);
    }
    return table;
}

} // namespace modTagTemplates

namespace modTagTemplates {

std::variant<TemplateChoice, QString> applyTemplate(const WriteTemplate &entry,
                                                    const QStringList &blockTexts,
                                                    const QStringList &countTexts,
                                                    const QList<int> &tagTypeCodes,
                                                    const QString &formName)
{
    // Error 383: a drop-down list refuses a text it does not hold.
    const auto error = [&formName] {
        return QStringLiteral("Error 383 ('Text' property is read-only) in procedure "
                              "lbWriteTemplates_DblClick of Formular ") +
               formName;
    };
    TemplateChoice choice;
    choice.data = entry.data;
    // Blocks and counts are compared as whole text: block 4 finds "4" but not "04".
    choice.blockPosition = int(blockTexts.indexOf(QString::number(entry.startBlock)));
    if (choice.blockPosition < 0)
        return error();
    choice.countPosition = int(countTexts.indexOf(QString::number(entry.count)));
    if (choice.countPosition < 0)
        return error();
    // Unlike block and count, a tag type missing from the list is no error; the position stays -1
    // and the choice is still returned.
    choice.tagTypePosition = int(tagTypeCodes.indexOf(entry.tagType));
    return choice;
}

} // namespace modTagTemplates
