/*
 * Turns the outcome of a version reader into display text or into a 1 or 0 for the minor number.
 * The overloads without a reader pass in the default one, so the rules stand only in the overloads
 * that take it.
 */
#include "modFileVersion.h"

QString modFileVersion::getFileVersionText(const QString &path)
{
    return getFileVersionText(path, &fileversion::readFileVersionResult);
}

QString modFileVersion::getFileVersionText(const QString &path, const Reader &reader)
{
    fileversion::Version v;
    switch (reader(path, &v)) {
    case fileversion::ReadResult::Found:
        break;
    case fileversion::ReadResult::NoVersion:
        // Clears whatever the reader may have left in v.
        v = {};
        break;
    case fileversion::ReadResult::Error:
        // "0.0.0.0" would claim the file has no version; the caller shows
        // nothing instead.
        return QString();
    }
    return QStringLiteral("%1.%2.%3.%4").arg(v.major).arg(v.minor).arg(v.build).arg(v.revision);
}

qint16 modFileVersion::isFileVersionAbove24(const QString &path)
{
    return isFileVersionAbove24(path, &fileversion::readFileVersionResult);
}

qint16 modFileVersion::isFileVersionAbove24(const QString &path, const Reader &reader)
{
    fileversion::Version v;
    if (reader(path, &v) != fileversion::ReadResult::Found)
        return 0;
    // The major number plays no part: 2.25 gives 1, 3.10 gives 0.
    return v.minor > 24 ? 1 : 0;
}
