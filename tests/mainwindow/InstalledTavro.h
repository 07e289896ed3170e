#pragma once

// The program of the build installed in a folder of its own, with a
// configuration program beside it, for the process tests of the
// configuration program's start: the program's own folder is where it looks
// for the configuration program, so a test puts one there without touching
// the build's.

#include "Simulator.h"
#include "UhfSimReader.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <csignal>
#include <memory>
#include <optional>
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

// What a process test of the configuration program's start needs: the
// program installed in `<scratch>/program` with the stand-in beside it as
// `stelvane` (it stays once started, as the configuration program stays
// until its operator closes it, and writes its arguments to `mark` first),
// and a Gen2 reader on the simulator's pseudo-terminal as COM9, or on a TCP
// port of this machine; either way the connection is closed for the
// configuration program and opened again after it (a TCP connection shows
// its progress window as it opens). `env` is the display's with the
// settings folder, the port map and the stand-in's switches; the settings
// start empty in `settingsDir`. Whatever the test leaves running of the
// stand-in ends with the rig.
class StandInRig
{
public:
    enum class Link { SerialLine, Tcp };

    bool set(const QString &scratch, const QProcessEnvironment &displayEnv, QString &error,
             Link linkKind = Link::SerialLine)
    {
        folder = scratch + QStringLiteral("/program");
        configurationProgram = folder + QStringLiteral("/stelvane");
        mark = scratch + QStringLiteral("/started.txt");
        settingsDir = scratch + QStringLiteral("/config/tavro");
        if (!QDir().mkpath(folder) || !installProgram(folder) ||
            !QFile::copy(QStringLiteral(STANDIN_PATH), configurationProgram) ||
            !QDir().mkpath(settingsDir)) {
            error = QStringLiteral("cannot install the program in ") + folder;
            return false;
        }
        m_cleanup.emplace(EndsLeftRunning{configurationProgram});

        kelvosim::SimConfig config;
        config.devices.push_back(
            gen2SimReader(0x2101, QByteArray::fromHex("300833B2DDD9014000000001")));
        kelvosim::LinkConfig link;
        link.name = QStringLiteral("link");
        link.kind = linkKind == Link::Tcp ? kelvosim::LinkKind::TcpServer : kelvosim::LinkKind::Pty;
        // A port of its own: the shipped configuration's fixed one may be
        // another test's.
        link.port = 0;
        config.links.push_back(link);
        m_sim = std::make_unique<kelvosim::Simulator>(config);
        if (!m_sim->start(&error))
            return false;

        env = displayEnv;
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), scratch + QStringLiteral("/config"));
        if (linkKind == Link::Tcp) {
            m_connection = QStringLiteral("-c3f@") + m_sim->link(0)->endpoint();
        } else {
            env.insert(QStringLiteral("TAVRO_COMPORTS"),
                       QStringLiteral("COM9=") + m_sim->link(0)->endpoint());
            m_connection = QStringLiteral("-c9");
        }
        env.insert(QStringLiteral("STANDIN_OUT"), mark);
        env.insert(QStringLiteral("STANDIN_HOLD"), QStringLiteral("1"));
        return true;
    }

    QString program() const { return programIn(folder); }
    // Connected to the reader, settings of the user's folder.
    QStringList arguments() const
    {
        return {QStringLiteral("-nologo"), QStringLiteral("-debugoutput"),
                QStringLiteral("-myinifile"), m_connection};
    }

    QString folder;
    QString configurationProgram;
    QString mark;
    QString settingsDir;
    QProcessEnvironment env;

private:
    std::unique_ptr<kelvosim::Simulator> m_sim;
    std::optional<EndsLeftRunning> m_cleanup;
    QString m_connection;
};

} // namespace installedtavro
