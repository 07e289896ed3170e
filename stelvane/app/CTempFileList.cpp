/*
 * Keeps temporary files alive together by owning their objects; one that got no file is dropped
 * again and not counted.
 */
#include "CTempFileList.h"

CTempFileList::CTempFileList(CTempFileRegister &files)
    : m_register(files)
{}

QString CTempFileList::Add(const QString &stem, const QString &extension)
{
    auto file = std::make_unique<CTempFile>(m_register, stem, extension);
    if (file->name().isEmpty())
        return QString();
    const QString name = file->name();
    m_files.push_back(std::move(file));
    return name;
}

void CTempFileList::Clear()
{
    m_files.clear();
}
