/*
 * Works out where settings files live. The program's folder and name come from Qt once a
 * QCoreApplication exists; before that the working directory and a fixed name take their place.
 */
#include "UserPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace userpaths {

QString programDir()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString programName()
{
    // completeBaseName cuts only the last suffix: "a.b.bin" gives "a.b".
    if (QCoreApplication::instance())
        return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return QStringLiteral("tavro");
}

QString configDir(const QString &program)
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    const QString dir = base + QLatin1Char('/') + (program.isEmpty() ? programName() : program);
    QDir().mkpath(dir);
    return dir;
}

QString resolveSettingsFile(const QString &name, const QString &program)
{
    QString path = name;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.startsWith(QLatin1Char('/')))
        return path;
    // "a.ini" goes to the config folder, while "data\a.ini" has become "data/a.ini" and lands
    // under the program folder.
    if (!path.contains(QLatin1Char('/')))
        return configDir(program) + QLatin1Char('/') + path;
    return programDir() + QLatin1Char('/') + path;
}

} // namespace userpaths
