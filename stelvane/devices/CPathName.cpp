/*
 * Splits a path string into folder, name and extension by position alone, and asks the file system
 * afresh for size, existence and change time.
 */
#include "CPathName.h"

#include <QFileInfo>

void CPathName::Set(const QString &path)
{
    m_path = path;
    // Both separators: paths of this system use "/", paths in files and on
    // command lines written elsewhere may use "\".
    const qsizetype s =
        std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    qsizetype d = path.lastIndexOf(QLatin1Char('.'));
    // A dot before the last separator belongs to a folder: "a.b/c" gives s = 3 and d = 1, so the
    // extension stays empty and the name is "c".
    if (d <= s)
        d = path.size();
    m_folder = path.left(s + 1);
    m_name = path.mid(s + 1, d - (s + 1));
    m_ext = path.mid(d);
}

QString CPathName::GetUrl() const
{
    QString path = m_path;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QStringLiteral("file://") + path;
}

qint64 CPathName::GetSize() const
{
    const QFileInfo info(m_path);
    return info.exists() ? info.size() : 0;
}

bool CPathName::Exists() const
{
    return QFileInfo::exists(m_path);
}

quint32 GetFileModifiedTime(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return 0;
    return quint32(info.lastModified().toSecsSinceEpoch());
}
