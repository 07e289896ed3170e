#pragma once

// The program of the build installed in a folder of its own, with a
// configuration program beside it, for the process tests of the
// configuration program's start: the program's own folder is where it looks
// for the configuration program, so a test puts one there without touching
// the build's.

#include "DeliveredWait.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <csignal>
#include <memory>
#include <optional>
#include <unistd.h>

namespace installedtavro {

// The program the installation holds: the build's, or another build's
// (TAVRO_TEST_PROGRAM, for measuring a Release build or an older program
// with the same tests).
inline QString programFile()
{
    const QString other = qEnvironmentVariable("TAVRO_TEST_PROGRAM");
    return other.isEmpty() ? QStringLiteral(TAVRO_PROGRAM) : other;
}

// The program file and the libraries it loads, in `folder`, as an
// installation has them. Linked where the file system allows, else copied.
inline bool installProgram(const QString &folder)
{
    const QFileInfo program(programFile());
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
    return QDir(folder).filePath(QFileInfo(programFile()).fileName());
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
// and a Gen2 reader of the simulator (`kelvo-sim`, a process of its own, so
// it answers at once whatever the test does meanwhile) on its
// pseudo-terminal as COM9, or on a TCP port of this machine; either way the
// connection is closed for the configuration program and opened again after
// it (a TCP connection shows its progress window as it opens). `env` is the
// display's with the settings folder, the port map and the stand-in's
// switches; the settings start empty in `settingsDir`. While the file
// `atOnce` exists the stand-in ends as soon as it has written its
// arguments. Whatever the test leaves running of the stand-in and the
// simulator ends with the rig.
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
        atOnce = scratch + QStringLiteral("/at-once");
        settingsDir = scratch + QStringLiteral("/config/tavro");
        if (!QDir().mkpath(folder) || !installProgram(folder) ||
            !QFile::copy(QStringLiteral(STANDIN_PATH), configurationProgram) ||
            !QDir().mkpath(settingsDir)) {
            error = QStringLiteral("cannot install the program in ") + folder;
            return false;
        }
        m_cleanup.emplace(EndsLeftRunning{configurationProgram});

        // A port of its own: the shipped configuration's fixed one may be
        // another test's.
        const QString config = scratch + QStringLiteral("/reader.json");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(QByteArray(R"({"devices": [{"name": "uhf", "address": "0x3F", )"
                                  R"("type": "2101", "family": "uhf", "tags": [{"name": "epc", )"
                                  R"("type": 16, "uid": "300833B2DDD9014000000001", )"
                                  R"("tid": "E2801105"}]}], "links": [{"name": "link", )") +
                       (linkKind == Link::Tcp ? R"("type": "tcp-server", "port": 0}]})"
                                              : R"("type": "pty"}]})")) < 0) {
            error = QStringLiteral("cannot write ") + config;
            return false;
        }
        file.close();
        m_sim.setProcessChannelMode(QProcess::SeparateChannels);
        QObject::connect(&m_sim, &QProcess::readyReadStandardOutput, &m_sim,
                         [this] { m_trace += m_sim.readAllStandardOutput(); });
        m_sim.start(QStringLiteral(KELVO_SIM_PROGRAM),
                    {QStringLiteral("--config"), config, QStringLiteral("--trace")});
        // "kelvo-sim: link link tcp-server 127.0.0.1:40133", then "ready".
        static const QRegularExpression linkLine(
            QStringLiteral(R"(kelvo-sim: link link \S+ (\S+)\n)"));
        QString endpoint;
        if (!testsupport::DeliveredWait::until(
                [&] {
                    const QRegularExpressionMatch m = linkLine.match(QString::fromLatin1(m_trace));
                    endpoint = m.captured(1);
                    return m_trace.contains("kelvo-sim: ready\n") ||
                           m_sim.state() == QProcess::NotRunning;
                },
                SimStartMs) ||
            endpoint.isEmpty() || m_sim.state() == QProcess::NotRunning) {
            error = QStringLiteral("the simulator did not start: ") +
                    QString::fromLocal8Bit(m_trace + m_sim.readAllStandardError());
            return false;
        }

        env = displayEnv;
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), scratch + QStringLiteral("/config"));
        if (linkKind == Link::Tcp) {
            m_connection = QStringLiteral("-c3f@") + endpoint;
        } else {
            env.insert(QStringLiteral("TAVRO_COMPORTS"), QStringLiteral("COM9=") + endpoint);
            m_connection = QStringLiteral("-c9");
        }
        env.insert(QStringLiteral("STANDIN_OUT"), mark);
        env.insert(QStringLiteral("STANDIN_HOLD"), QStringLiteral("1"));
        env.insert(QStringLiteral("STANDIN_AT_ONCE"), atOnce);
        return true;
    }

    QString program() const { return programIn(folder); }
    // Connected to the reader, settings of the user's folder.
    QStringList arguments() const
    {
        return QStringList{QStringLiteral("-nologo"), QStringLiteral("-debugoutput"),
                           QStringLiteral("-myinifile"), m_connection} +
               moreArguments;
    }
    // What the simulated reader has printed so far: every frame it heard
    // ("   12.345 ms  rx link#1  frame FD 3F 11 02 96 9F FE") and said.
    const QByteArray &trace() const { return m_trace; }
    void clearTrace() { m_trace.clear(); }

    ~StandInRig()
    {
        if (m_sim.state() != QProcess::NotRunning) {
            m_sim.terminate();
            if (!m_sim.waitForFinished(5000)) {
                m_sim.kill();
                m_sim.waitForFinished();
            }
        }
    }

    // Further switches of the program (`-dowser`).
    QStringList moreArguments;
    QString folder;
    QString configurationProgram;
    QString mark;
    QString atOnce;
    QString settingsDir;
    QProcessEnvironment env;

private:
    // Only ends a wait that failed.
    static constexpr int SimStartMs = 30000;

    QProcess m_sim;
    QByteArray m_trace;
    std::optional<EndsLeftRunning> m_cleanup;
    QString m_connection;
};

} // namespace installedtavro
