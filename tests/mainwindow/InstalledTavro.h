#pragma once

// The program of the build installed in a folder of its own, with a
// configuration program beside it, for the process tests of the
// configuration program's start: the program's own folder is where it looks
// for the configuration program, so a test puts one there without touching
// the build's.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>

#include <csignal>
#include <unistd.h>

namespace installedtavro {

// The program file and the libraries it loads, in `folder`, as an
// installation has them. Linked where the file system allows, else copied.
inline bool installProgram(const QString &folder)
{
    const QFileInfo program(QStringLiteral(TAVRO_PROGRAM));
    QStringList files{program.fileName()};
    files +=
        program.dir().entryList({QStringLiteral("*.so"), QStringLiteral("*.so.*")}, QDir::Files);
    for (const QString &file : files) {
        const QString from = program.dir().filePath(file);
        const QString to = QDir(folder).filePath(file);
        if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0 &&
            !QFile::copy(from, to))
            return false;
    }
    return true;
}

// The program file of the installation in `folder`.
inline QString programIn(const QString &folder)
{
    return QDir(folder).filePath(QFileInfo(QStringLiteral(TAVRO_PROGRAM)).fileName());
}

// The processes running `program` (their program file), by id.
inline QList<qint64> processesOf(const QString &program)
{
    QList<qint64> found;
    QDirIterator processes(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (processes.hasNext()) {
        const QString dir = processes.next();
        bool number = false;
        const qint64 pid = QFileInfo(dir).fileName().toLongLong(&number);
        if (number && QFileInfo(dir + QStringLiteral("/exe")).symLinkTarget() == program)
            found << pid;
    }
    return found;
}

// Ends whatever still runs `program` when it goes: a case that failed half
// way leaves no configuration program behind.
struct EndsLeftRunning
{
    QString program;
    ~EndsLeftRunning()
    {
        for (qint64 pid : processesOf(program))
            ::kill(pid_t(pid), SIGKILL);
    }
};

} // namespace installedtavro
