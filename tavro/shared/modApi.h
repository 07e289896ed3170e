#pragma once

#include <QDateTime>
#include <QString>

// The properties of a file, as the about box offers them for its program
// files: path, size, dates and version. The window that shows them is
// modApiWidgets::showFileProperties (tavro/shared/widgets).
class modApi
{
public:
    struct FileProperties
    {
        QString path; // absolute
        bool exists = false;
        qint64 size = 0;
        QDateTime created; // invalid where the file system keeps no birth time
        QDateTime modified;
        QDateTime accessed;
        QString version; // modFileVersion::getFileVersionText
    };

    static FileProperties fileProperties(const QString &path);
};
