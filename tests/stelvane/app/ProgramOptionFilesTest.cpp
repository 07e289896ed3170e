// The option files of the program as the program builder assembles it: the
// one in the working folder may not name a file the program writes, the one
// beside the program may.

#include "ComPortMap.h"
#include "RegistryStore.h"
#include "StelvaneProgram.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

void write(const QString &path, const QByteArray &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

// Runs the program from `workingFolder` with its files in `dir`.
void runProgram(const QString &dir, const QString &workingFolder)
{
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(workingFolder));
    {
        RegistryStore registry(QStringLiteral("stelvane"), dir + "/registry.ini",
                               dir + "/machine.ini");
        ComPortMap map(dir + "/comports.ini");
        StelvaneProgram::Setup setup;
        setup.registry = &registry;
        setup.programPath = dir + QStringLiteral("/program/stelvane");
        setup.comPorts = &map;
        setup.htmlView = false;
        StelvaneProgram program(std::move(setup));
        EXPECT_TRUE(program.Init({}));
        EXPECT_TRUE(program.Start());
        EXPECT_EQ(program.Exit(), 0);
    }
    QDir::setCurrent(before);
}

} // namespace

TEST(ProgramOptionFiles, TheWorkingFoldersFileCannotTruncateAFileTheProgramsOwnCanLog)
{
    const QString dir = testsupport::freshDir(QStringLiteral("program_option_files"));
    const QString work = dir + QStringLiteral("/download");
    ASSERT_TRUE(QDir().mkpath(work));
    ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("/program")));
    const QString victim = dir + QStringLiteral("/victim.txt");
    write(victim, "keep me");

    // A crafted option file where the program is started.
    write(work + QStringLiteral("/stelvane.ini"), "-L:" + QFile::encodeName(victim) + "\n-c9\n");
    runProgram(dir, work);
    EXPECT_EQ(readAll(victim), QByteArray("keep me"));

    // The same line in the option file beside the program starts the traffic
    // log there.
    QFile::remove(work + QStringLiteral("/stelvane.ini"));
    const QString log = dir + QStringLiteral("/traffic.log");
    write(dir + QStringLiteral("/program/stelvane.ini"),
          "-L:" + QFile::encodeName(log) + "\n-c9\n");
    runProgram(dir, work);
    EXPECT_TRUE(QFile::exists(log));
}
