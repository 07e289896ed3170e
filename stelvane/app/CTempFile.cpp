/*
 * Ties a temporary file on disk to an object's lifetime.
 */
#include "CTempFile.h"

#include "CTempFileRegister.h"

#include <QFile>

CTempFile::CTempFile(CTempFileRegister &files, const QString &stem, const QString &extension)
{
    // Stale lists are cleaned up first, since one of them could name, and so delete, the file
    // created next.
    files.ensureList();
    m_name = files.makeUniqueName(stem, extension);
    if (!m_name.isEmpty())
        files.note(m_name);
}

CTempFile::~CTempFile()
{
    if (!m_name.isEmpty())
        QFile::remove(m_name);
    m_name.clear();
}

int CTempFile::nameLimit() const
{
    return CTempFileRegister::NameLimit;
}
