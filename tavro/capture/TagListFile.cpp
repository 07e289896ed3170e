/*
 * Writes and reads the tag list as an INI document: a type section that identifies the file, a
 * comment, and one numbered entry per tag holding serial number, group and caption separated by
 * commas. Saving merges the list into what the file already holds, while loading checks the type
 * section before it accepts an entry. The work on the document is separate from the file access,
 * so write and read also serve a document held in memory.
 */
#include "TagListFile.h"

#include "CIniFile.h"
#include "IniDocument.h"

namespace {

const QString FileTypeSection = QStringLiteral("FileType");
const QString CommentsSection = QStringLiteral("Comments");
const QString EntriesSection = QStringLiteral("SerialNumbers");
const QString GeneratorName = QStringLiteral("Tavro");
constexpr qint32 ListFileType = 901;

} // namespace

namespace TagListFile {

QString wrongFormatText(const QString &path)
{
    return QStringLiteral("wrong file format : ") + path + QStringLiteral("\r\n");
}

QString savePath(const QString &chosen)
{
    return chosen.contains(u'.') ? chosen : chosen + QStringLiteral(".txt");
}

void write(IniDocument &doc, const std::vector<modTagBoxes::ListedTag> &list,
           const QString &comment, const QString &generatorVersion, const QString &dateText)
{
    doc.setValue(FileTypeSection, QStringLiteral("Generator"), GeneratorName);
    doc.setValue(FileTypeSection, QStringLiteral("GeneratorVersion"), generatorVersion);
    doc.setValue(FileTypeSection, QStringLiteral("Type"), QString::number(ListFileType));
    doc.setValue(FileTypeSection, QStringLiteral("Description"),
                 QStringLiteral("tag capture serial number list"));
    doc.setValue(FileTypeSection, QStringLiteral("Date"), dateText);
    doc.setValue(CommentsSection, QStringLiteral("Description"), comment);
    // The list in one pass, however long.
    std::vector<IniDocument::Entry> entries;
    entries.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i)
        entries.push_back({QString::number(i + 1),
                           list[i].serialNo + u',' + list[i].group + u',' + list[i].caption});
    // Replaces the section as a whole, so a shorter list leaves no entries of a longer earlier one
    // behind.
    doc.replaceSection(EntriesSection, entries);
}

QString save(const QString &path, const std::vector<modTagBoxes::ListedTag> &list,
             const QString &comment, const QString &generatorVersion, const QString &dateText)
{
    // Other sections of an earlier file stay; the file is written whole
    // through a temporary file, so readers never see a half-written list.
    QByteArray bytes;
    // Stopping here keeps a file that exists but cannot be read from being overwritten without its
    // other sections. An empty return value means success.
    if (IniDocument::readFile(path, &bytes) == IniDocument::LoadResult::Failed)
        return QStringLiteral("cannot read ") + path;
    IniDocument doc = IniDocument::parse(bytes);
    write(doc, list, comment, generatorVersion, dateText);
    if (!doc.save(path))
        return QStringLiteral("cannot write ") + path;
    return {};
}

LoadResult read(const IniDocument &doc, std::vector<modTagBoxes::ListedTag> &list)
{
    const QString generator =
        doc.value(FileTypeSection, QStringLiteral("Generator")).value_or(QString());
    const std::optional<QString> typeText = doc.value(FileTypeSection, QStringLiteral("Type"));
    // A missing or empty type counts as 0, which the next test refuses.
    const qint32 type = typeText && !typeText->isEmpty() ? CIniFile::parseNumber(*typeText) : 0;
    if (generator != GeneratorName || type != ListFileType)
        return LoadResult::Refused;
    // The list in one read, however long.
    const std::vector<IniDocument::Entry> entries = doc.entries(EntriesSection);
    // Both early returns come before the list is cleared, so the caller keeps its old list unless
    // the result is Taken.
    if (entries.empty())
        return LoadResult::NoEntries;
    list.clear();
    for (size_t i = 0; i < entries.size(); ++i) {
        // The position in the section counts, not the key's name, and skipped empty entries count
        // too. If the second entry is empty and the third is "A7", the tag gets serial number A7,
        // an empty group and the caption "3".
        const qsizetype p = qsizetype(i) + 1;
        const QString &value = entries[i].value;
        if (value.isEmpty())
            continue;
        const QStringList f = value.split(u',');
        modTagBoxes::ListedTag tag;
        tag.serialNo = f[0];
        tag.group = f.size() > 1 ? f[1] : QString();
        tag.caption = f.size() > 2 ? f[2] : QString::number(p);
        // Serial numbers are not compared here, so a duplicate in the file appears twice in the
        // list.
        list.push_back(tag);
    }
    return LoadResult::Taken;
}

LoadResult load(const QString &path, std::vector<modTagBoxes::ListedTag> &list)
{
    // A file that cannot be read reads as empty, and so is refused.
    QByteArray bytes;
    IniDocument::readFile(CIniFile(path).resolvedPath(), &bytes);
    return read(IniDocument::parse(bytes), list);
}

} // namespace TagListFile
