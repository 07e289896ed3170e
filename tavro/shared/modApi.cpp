/*
 * Collects what the file system knows about one path into a value; a missing path returns early
 * with only its absolute path filled in.
 */
#include "modApi.h"

#include "modFileVersion.h"

#include <QFileInfo>

modApi::FileProperties modApi::fileProperties(const QString &path)
{
    FileProperties p;
    const QFileInfo info(path);
    p.path = info.absoluteFilePath();
    p.exists = info.exists();
    if (!p.exists)
        return p;
    p.size = info.size();
    p.created = info.birthTime();
    p.modified = info.lastModified();
    p.accessed = info.lastRead();
    // A folder keeps an empty version.
    if (info.isFile())
        p.version = modFileVersion::getFileVersionText(path);
    return p;
}
