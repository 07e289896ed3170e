#pragma once

#include <QString>

// The version information of a program file: its version numbers come from
// the file's version stamp (platform/FileVersion.h), read without running it;
// the name strings are this program's string table (language 0x0409, code
// page 0x04B0). A file without a stamp has no block: strings and version text
// stay empty.
class CVersionResource
{
public:
    static constexpr quint32 DefaultTranslation = 0x040904B0;

    // Empty path: the running program's file. Translation 0: the file's own.
    explicit CVersionResource(const QString &path = QString(), quint32 translation = 0);

    bool hasBlock() const { return m_hasBlock; }
    // The named string ("ProductName", "CompanyName", "LegalCopyright",
    // "FileDescription") of the chosen string table, else empty.
    QString GetVersionString(const QString &name) const;

    // " v1.37" for revision 0 or 1, "v2.3  (Rev 5)" above; "-dbg" behind the
    // minor version for a debug build.
    static QString formatVersionText(int major, int minor, int revision, bool debug);

    quint32 m_nTranslation = 0;
    QString m_strProductName;
    QString m_strCompanyName;
    QString m_strLegalNotice;
    QString m_strVersion;

private:
    bool m_hasBlock = false;
};

// The product name, two blanks and the version text ("Kelvo Stelvane   v1.37").
QString GetProgramVersionText(const QString &programPath = QString());
QString GetProgramProductName(const QString &programPath = QString());
