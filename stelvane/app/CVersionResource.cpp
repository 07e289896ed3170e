/*
 * Gathers a program file's version details in the constructor, from which the two free functions
 * hand out text. The file supplies the numbers, and its stamp decides whether the strings, which
 * come from a fixed table here, are given at all. Each call of a free function reads the file
 * again.
 */
#include "CVersionResource.h"

#include "FileVersion.h"

#include <QCoreApplication>

namespace {

struct VersionString
{
    const char *name;
    const char *text;
};

// The program's own string table.
constexpr VersionString kStrings[] = {
    {"ProductName", "Kelvo Stelvane"},
    {"FileDescription", "Kelvo Configuration Program"},
    {"CompanyName", "tarnell electronic"},
    {"LegalCopyright", "Copyright (C) tarnell electronic"},
};

QString runningProgram()
{
    // Without an application object the path is empty, which leaves the constructor with no block.
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}

} // namespace

CVersionResource::CVersionResource(const QString &path, quint32 translation)
    : m_nTranslation(translation)
{
    fileversion::Version version;
    const QString file = path.isEmpty() ? runningProgram() : path;
    m_hasBlock = !file.isEmpty() && fileversion::readFileVersion(file, &version);
    if (m_nTranslation == 0 && m_hasBlock)
        m_nTranslation = DefaultTranslation;
    // GetVersionString tests m_hasBlock and m_nTranslation, so both must be settled by now. A
    // nonzero translation other than the default leaves the strings empty, yet the version text is
    // still set.
    m_strProductName = GetVersionString(QStringLiteral("ProductName"));
    m_strCompanyName = GetVersionString(QStringLiteral("CompanyName"));
    m_strLegalNotice = GetVersionString(QStringLiteral("LegalCopyright"));
    if (m_hasBlock)
        m_strVersion = formatVersionText(version.major, version.minor, version.revision, false);
}

QString CVersionResource::GetVersionString(const QString &name) const
{
    if (!m_hasBlock || m_nTranslation != DefaultTranslation)
        return QString();
    for (const VersionString &s : kStrings)
        if (name == QLatin1String(s.name))
            return QString::fromLatin1(s.text);
    return QString();
}

QString CVersionResource::formatVersionText(int major, int minor, int revision, bool debug)
{
    const QString suffix = debug ? QStringLiteral("-dbg") : QString();
    if (revision > 1)
        return QStringLiteral("v%1.%2%3  (Rev %4)").arg(major).arg(minor).arg(suffix).arg(revision);
    // Only this form starts with a blank, so GetProgramVersionText puts three blanks before v1.37
    // but two before a text with a revision.
    return QStringLiteral(" v%1.%2%3").arg(major).arg(minor).arg(suffix);
}

QString GetProgramVersionText(const QString &programPath)
{
    const CVersionResource info(programPath);
    return info.m_strProductName + QStringLiteral("  ") + info.m_strVersion;
}

QString GetProgramProductName(const QString &programPath)
{
    return CVersionResource(programPath).m_strProductName;
}
