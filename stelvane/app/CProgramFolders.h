#pragma once

#include <QString>

// The program's folders, each found once and kept for the run: the
// temporary folder, the program file and its folder, and the maker's folder
// for this program under the per-user data, common data and documents
// folders ("<base>/tarnell/<program>/").
class CProgramFolders
{
public:
    enum SpecialFolder { UserAppData, CommonAppData, Documents };

    // Empty arguments take the running program's path and the system's folders.
    explicit CProgramFolders(const QString &programPath = QString());

    QString GetTempFolder();
    QString GetProgramPath();
    QString GetProgramFolder();
    QString GetUserDataFolder();
    QString GetCommonDataFolder();
    QString GetDocumentsDataFolder();
    QString GetSpecialFolder(SpecialFolder id) const;

    // The folder of a program path, one build-output level dropped inside a
    // source tree: ".../src/.../debug" and ".../cpp/.../release" give the
    // folder above. Without a path: the working folder.
    static QString programFolderOf(const QString &programPath);

    // Tests point the system folders elsewhere.
    void setSpecialFolder(SpecialFolder id, const QString &path);

private:
    QString makerFolder(QString &cache, bool &cached, SpecialFolder id);

    QString m_programPath;
    bool m_programPathKnown = false;
    QString m_programFolder;
    QString m_tempFolder;
    QString m_special[3];
    bool m_specialSet[3] = {false, false, false};
    QString m_userData, m_commonData, m_documentsData;
    bool m_userCached = false, m_commonCached = false, m_documentsCached = false;
};
