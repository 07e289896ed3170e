/*
 * Finds the folders a program works with and keeps the results in members, while GetSpecialFolder
 * asks anew on each call. GetProgramPath settles the program's path and folder together, and
 * GetProgramFolder relies on that call. The three data-folder getters share makerFolder, which
 * joins a system folder, the maker's name and the program's base name, creates the two lower
 * levels and falls back to the documents folder if that fails.
 */
#include "CProgramFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const char kMakerFolder[] = "tarnell";

QString withoutTrailingSlash(QString path)
{
    // The length test keeps the root folder "/" from becoming an empty path.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace

CProgramFolders::CProgramFolders(const QString &programPath)
    : m_programPath(programPath)
    , m_programPathKnown(!programPath.isEmpty())
{}

QString CProgramFolders::programFolderOf(const QString &programPath)
{
    if (programPath.isEmpty())
        return QDir::currentPath();
    const qsizetype slash = programPath.lastIndexOf(QLatin1Char('/'));
    QString folder = slash >= 0 ? programPath.left(slash) : QDir::currentPath();
    const QString lower = folder.toLower();
    // The tests run on a lower-case copy and the cut on the original, so the case of the result is
    // kept: "/home/x/src/App/Debug" gives "/home/x/src/App", while "/opt/app/debug" stays whole.
    if (lower.size() > 8 &&
        (lower.contains(QLatin1String("/src/")) || lower.contains(QLatin1String("/cpp/")))) {
        if (lower.endsWith(QLatin1String("/debug")))
            folder.chop(6);
        else if (lower.endsWith(QLatin1String("/release")))
            folder.chop(8);
    }
    return folder;
}

QString CProgramFolders::GetProgramPath()
{
    if (!m_programPathKnown) {
        m_programPathKnown = true;
        if (QCoreApplication::instance())
            m_programPath = QCoreApplication::applicationFilePath();
    }
    if (m_programFolder.isEmpty())
        m_programFolder = programFolderOf(m_programPath);
    return m_programPath;
}

QString CProgramFolders::GetProgramFolder()
{
    GetProgramPath();
    return m_programFolder;
}

QString CProgramFolders::GetTempFolder()
{
    if (m_tempFolder.isEmpty())
        m_tempFolder = withoutTrailingSlash(QDir::tempPath());
    return m_tempFolder;
}

void CProgramFolders::setSpecialFolder(SpecialFolder id, const QString &path)
{
    // Has to be set before the data folder for this id is first asked for, since makerFolder keeps
    // its first result and does not look here again.
    m_special[id] = path;
    m_specialSet[id] = true;
}

// The system's folder; the home folder stands in where there is none.
QString CProgramFolders::GetSpecialFolder(SpecialFolder id) const
{
    if (m_specialSet[id])
        return m_special[id];
    QString path;
    switch (id) {
    case UserAppData:
        path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        break;
    case CommonAppData: {
        // The first system-wide data folder; the per-user one when there is none.
        const QStringList all =
            QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
        path = all.size() > 1
                   ? all.at(1)
                   : QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        break;
    }
    case Documents:
        path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        break;
    }
    return path.isEmpty() ? QDir::homePath() : path;
}

QString CProgramFolders::makerFolder(QString &cache, bool &cached, SpecialFolder id)
{
    if (cached)
        return cache;
    cached = true;
    const QString program = QFileInfo(GetProgramPath()).completeBaseName();
    QString path = withoutTrailingSlash(GetSpecialFolder(id)) + QLatin1Char('/') +
                   QLatin1String(kMakerFolder) + QLatin1Char('/');
    // mkdir creates a single level, so the maker's folder has to come before the program's. Its
    // result is not used, because it is also false for a folder that already exists; the isDir
    // test below decides.
    QDir().mkdir(path);
    path += program + QLatin1Char('/');
    QDir().mkdir(path);
    if (program.isEmpty() || !QFileInfo(path).isDir())
        cache = withoutTrailingSlash(GetSpecialFolder(Documents));
    else
        cache = path;
    return cache;
}

QString CProgramFolders::GetUserDataFolder()
{
    return makerFolder(m_userData, m_userCached, UserAppData);
}

QString CProgramFolders::GetCommonDataFolder()
{
    return makerFolder(m_commonData, m_commonCached, CommonAppData);
}

QString CProgramFolders::GetDocumentsDataFolder()
{
    return makerFolder(m_documentsData, m_documentsCached, Documents);
}
