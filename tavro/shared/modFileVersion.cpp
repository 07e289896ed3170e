#include "modFileVersion.h"

#include "FileVersion.h"

QString modFileVersion::getFileVersionText(const QString &path)
{
    fileversion::Version v;
    if (!fileversion::readFileVersion(path, &v))
        v = {};
    return QStringLiteral("%1.%2.%3.%4").arg(v.major).arg(v.minor).arg(v.build).arg(v.revision);
}

qint16 modFileVersion::isFileVersionAbove24(const QString &path)
{
    fileversion::Version v;
    if (!fileversion::readFileVersion(path, &v))
        return 0;
    return v.minor > 24 ? 1 : 0;
}
