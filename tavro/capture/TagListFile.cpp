#include "TagListFile.h"

#include "CIniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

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

QString save(const QString &path, const std::vector<modTagBoxes::ListedTag> &list,
             const QString &comment, const QString &generatorVersion, const QString &dateText)
{
    const QFileInfo target(path);
    // Work on a copy next to the target, then rename it over the target in
    // one step: readers never see a half-written list.
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.taglist-XXXXXX"));
    if (!temp.open())
        return QStringLiteral("cannot create a file in ") + target.absolutePath();
    const QString tempPath = temp.fileName();
    temp.close();
    if (QFile::exists(path)) {
        QFile::remove(tempPath);
        if (!QFile::copy(path, tempPath))
            return QStringLiteral("cannot read ") + path;
    }
    temp.setAutoRemove(false);
    {
        CIniFile ini(tempPath);
        ini.WriteString(FileTypeSection, QStringLiteral("Generator"), GeneratorName);
        ini.WriteString(FileTypeSection, QStringLiteral("GeneratorVersion"), generatorVersion);
        ini.WriteNumber(FileTypeSection, QStringLiteral("Type"), ListFileType);
        ini.WriteString(FileTypeSection, QStringLiteral("Description"),
                        QStringLiteral("tag capture serial number list"));
        ini.WriteString(FileTypeSection, QStringLiteral("Date"), dateText);
        ini.WriteString(CommentsSection, QStringLiteral("Description"), comment);
        // The list in one rewrite, however long.
        CIniFile::Entries entries;
        entries.reserve(list.size());
        for (size_t i = 0; i < list.size(); ++i)
            entries.emplace_back(QString::number(i + 1),
                                 list[i].serialNo + u',' + list[i].group + u',' + list[i].caption);
        ini.WriteSectionEntries(EntriesSection, entries);
    }
    if (std::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(path).constData()) !=
        0) {
        QFile::remove(tempPath);
        return QStringLiteral("cannot write ") + path;
    }
    return {};
}

LoadResult load(const QString &path, std::vector<modTagBoxes::ListedTag> &list)
{
    const CIniFile ini(path);
    const QString generator =
        ini.GetString(FileTypeSection, QStringLiteral("Generator"), QString());
    const qint32 type = ini.GetNumber(FileTypeSection, QStringLiteral("Type"), 0);
    if (generator != GeneratorName || type != ListFileType)
        return LoadResult::Refused;
    // The list in one read, however long.
    const CIniFile::Entries entries = ini.GetSectionEntries(EntriesSection);
    if (entries.empty())
        return LoadResult::NoEntries;
    list.clear();
    for (size_t i = 0; i < entries.size(); ++i) {
        const qsizetype p = qsizetype(i) + 1;
        const QString &value = entries[i].second;
        if (value.isEmpty())
            continue;
        const QStringList f = value.split(u',');
        modTagBoxes::ListedTag tag;
        tag.serialNo = f[0];
        tag.group = f.size() > 1 ? f[1] : QString();
        tag.caption = f.size() > 2 ? f[2] : QString::number(p);
        list.push_back(tag);
    }
    return LoadResult::Taken;
}

} // namespace TagListFile
