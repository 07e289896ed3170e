/*
 * Gives device models their file handling: the path is resolved, the INI file is parsed, and the
 * model's own loadFromDocument or saveToDocument does the rest. The parameterfile helpers read
 * single values with defaults.
 */
#include "CDevice.h"

#include "CIniFile.h"
#include "IniDocument.h"

qint32 parameterfile::number(const IniDocument &file, QStringView section, QStringView key,
                             qint32 defaultValue)
{
    const std::optional<QString> value = file.value(section, key);
    if (!value || value->isEmpty())
        return defaultValue;
    return CIniFile::parseNumber(*value);
}

QString parameterfile::text(const IniDocument &file, QStringView section, QStringView key,
                            const QString &defaultText)
{
    // Unlike number(), a key that is present but empty yields the empty text; the default serves
    // only a missing key.
    return file.value(section, key).value_or(defaultText);
}

QString parameterfile::resolvedPath(const QString &filename)
{
    return CIniFile(filename).resolvedPath();
}

qint32 CDevice::loadFromDisk(const QString &filename)
{
    const QString path = parameterfile::resolvedPath(filename);
    if (path.isEmpty())
        return 0;
    IniDocument file;
    if (IniDocument::load(path, &file) == IniDocument::LoadResult::Failed)
        return 0;
    return loadFromDocument(file);
}

bool CDevice::saveToDisk(const QString &filename, bool deleteOld) const
{
    const QString path = parameterfile::resolvedPath(filename);
    if (path.isEmpty())
        return false;
    IniDocument file;
    // The existing file is read first so that its other sections are carried into the rewritten
    // one.
    if (IniDocument::load(path, &file) == IniDocument::LoadResult::Failed)
        return false;
    saveToDocument(file, deleteOld);
    return file.save(path);
}
