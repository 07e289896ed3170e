#pragma once

#include <QString>
#include <QtGlobal>

// A file path split into folder (up to and including the last backslash or
// slash), name and extension (from the last dot after the folder, dot
// included).
class CPathName
{
public:
    CPathName() = default;
    explicit CPathName(const QString &path) { Set(path); }

    void Set(const QString &path);
    void Rebuild() { m_path = m_folder + m_name + m_ext; }
    bool HasExtension(const QString &ext) const
    {
        return m_ext.compare(ext, Qt::CaseInsensitive) == 0;
    }
    QString GetUrl() const;
    qint64 GetSize() const;
    bool Exists() const;

    QString m_path;
    QString m_folder;
    QString m_name;
    QString m_ext;
};

// Seconds since the epoch of the file's last change, 0 when it cannot be
// examined.
quint32 GetFileModifiedTime(const QString &path);
