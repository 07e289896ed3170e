/*
 * Checks the temporary file register, the performance timer and the program folder rules on real
 * folders and a hand-driven counter. A register hands out numbered file names in one folder and
 * writes each to a list file, so that a later register can delete what an ended process left
 * behind. The tests build such leftovers by hand or with helper processes, start a new register
 * and then compare what is left on disk. Each test works in its own fresh folder, so exact names,
 * numbers and complete directory listings can be expected.
 */
#include "CTempFile.h"
#include "CPerfTimer.h"
#include "CProgramFolders.h"
#include "CTempFileList.h"
#include "CTempFileRegister.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A file that cannot be opened reads as empty, so a caller cannot tell a missing file from an
// empty one.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates or overwrites the file. The default content is not empty, so these files differ from the
// zero-byte ones the register creates.
void touch(const QString &path, const QByteArray &content = "x")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(content);
}

QStringList listsIn(const QString &dir)
{
    return QDir(dir).entryList({QStringLiteral("tarnell_tempfiles_*._ex")}, QDir::Files);
}

} // namespace

// The inner block sets the lifetimes: the register is declared first and so destroyed last, after
// the files it lists. Once the block is left, neither the files nor the list may remain.
TEST(TempFiles, NamesAreUniqueListedAndDeleted)
{
    const QString dir = testsupport::freshDir(QStringLiteral("temp1"));
    QString listName;
    {
        CTempFileRegister files(dir, QStringLiteral("stelvane"));
        CTempFile none;
        EXPECT_TRUE(none.name().isEmpty());
        auto first =
            std::make_unique<CTempFile>(files, QStringLiteral("page"), QStringLiteral(".htm"));
        // The extension may come with or without its dot; both forms give ".htm". The stem is the
        // same as before, so the number goes up to 2.
        CTempFile second(files, QStringLiteral("page"), QStringLiteral("htm"));
        // An empty stem is replaced by the program name given to the register, and numbering
        // starts at 1 for each stem.
        CTempFile own(files, QString(), QStringLiteral(".lst"));
        EXPECT_EQ(first->name(), dir + QStringLiteral("/tarnell_page_1.htm"));
        EXPECT_EQ(second.name(), dir + QStringLiteral("/tarnell_page_2.htm"));
        EXPECT_EQ(own.name(), dir + QStringLiteral("/tarnell_stelvane_1.lst"));
        EXPECT_TRUE(QFile::exists(first->name()));
        // The file is created empty together with its name, which keeps the name taken for anyone
        // else looking in the folder.
        EXPECT_EQ(QFile(first->name()).size(), 0);
        listName = files.listFileName();
        EXPECT_EQ(listName, dir + QStringLiteral("/tarnell_tempfiles_1._ex"));
        // The list holds the header and then one path per line in order of creation, already on
        // disk while the files are in use. That is what makes a cleanup after a crash possible.
        EXPECT_EQ(readAll(listName), CTempFileRegister::header() +
                                         QFile::encodeName(first->name()) + '\n' +
                                         QFile::encodeName(second.name()) + '\n' +
                                         QFile::encodeName(own.name()) + '\n');
        // Copied because the object that holds the name is gone after reset().
        const QString firstName = first->name();
        first.reset();
        EXPECT_FALSE(QFile::exists(firstName));

        CTempFileList pages(files);
        const QString page = pages.Add(QStringLiteral("view"), QStringLiteral(".htm"));
        EXPECT_TRUE(QFile::exists(page));
        pages.Clear();
        EXPECT_FALSE(QFile::exists(page));
    }
    EXPECT_FALSE(QFile::exists(listName));
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList());
}

TEST(TempFiles, AllNamesTakenReusesTheOldest)
{
    const QString dir = testsupport::freshDir(QStringLiteral("temp2"));
    const QDateTime now = QDateTime::currentDateTime();
    // Takes every number from 1 to NameLimit - 1, so that no free name is left for this stem.
    for (int n = 1; n < CTempFileRegister::NameLimit; ++n) {
        const QString path = dir + QStringLiteral("/tarnell_full_%1.htm").arg(n);
        touch(path, "old content");
        QFile f(path);
        // ReadWrite keeps the content, and setFileTime() needs an open file.
        f.open(QIODevice::ReadWrite);
        // Number 17 is dated 5000 seconds back and the others n seconds, so 17 is the oldest as
        // long as NameLimit stays below 5000. Its place in the middle shows that the time decides
        // and not the number.
        f.setFileTime(now.addSecs(n == 17 ? -5000 : -n), QFileDevice::FileModificationTime);
    }
    CTempFileRegister files(dir, QStringLiteral("stelvane"));
    CTempFile reused(files, QStringLiteral("full"), QStringLiteral(".htm"));
    EXPECT_EQ(reused.name(), dir + QStringLiteral("/tarnell_full_17.htm"));
    // The old content has to be gone: a reused file starts empty like a new one.
    EXPECT_EQ(QFile(reused.name()).size(), 0);
}

TEST(TempFiles, StaleListIsCleanedInsideTheTempFolderOnly)
{
    const QString base = testsupport::freshDir(QStringLiteral("temp3"));
    const QString dir = base + QStringLiteral("/tmp");
    const QString outside = base + QStringLiteral("/outside");
    QDir().mkpath(dir + QStringLiteral("/sub"));
    QDir().mkpath(outside);
    touch(dir + QStringLiteral("/tarnell_page_1.htm"));
    touch(dir + QStringLiteral("/tarnell_page_2.htm"));
    touch(dir + QStringLiteral("/other_program.htm"));
    touch(dir + QStringLiteral("/sub/tarnell_deep.htm"));
    touch(outside + QStringLiteral("/tarnell_victim.htm"));
    touch(outside + QStringLiteral("/target.txt"));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/target.txt"),
                            dir + QStringLiteral("/tarnell_link.htm")));
    const QString stale = dir + QStringLiteral("/tarnell_tempfiles_7._ex");
    // Two entries are valid, the second with blanks and a CR around it that must be trimmed. The
    // others test the limits: a path leading out through "..", an absolute path elsewhere, a name
    // without the prefix, a subfolder, a link, the parent folder, the name the new list will get,
    // and a relative path.
    touch(stale, CTempFileRegister::header() + QFile::encodeName(dir) + "/tarnell_page_1.htm\n" +
                     "  " + QFile::encodeName(dir) + "/tarnell_page_2.htm  \r\n" +
                     QFile::encodeName(dir) + "/../outside/tarnell_victim.htm\n" +
                     QFile::encodeName(outside) + "/target.txt\n" + QFile::encodeName(dir) +
                     "/other_program.htm\n" + QFile::encodeName(dir) + "/sub/tarnell_deep.htm\n" +
                     QFile::encodeName(dir) + "/tarnell_link.htm\n" + QFile::encodeName(dir) +
                     "/..\n" + QFile::encodeName(dir) + "/tarnell_tempfiles_1._ex\n" +
                     "relative/tarnell_x\n");
    CTempFileRegister files(dir, QStringLiteral("stelvane"));
    // By the end of this call the stale list has been worked through and the register has its own
    // list.
    ASSERT_TRUE(files.ensureList());
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/tarnell_page_1.htm")));
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/tarnell_page_2.htm")));
    // Asks for the link itself, since exists() would follow it to the target. The link is removed,
    // while the file it points to must survive.
    EXPECT_FALSE(QFileInfo(dir + QStringLiteral("/tarnell_link.htm")).isSymLink());
    EXPECT_TRUE(QFile::exists(outside + QStringLiteral("/target.txt")));
    EXPECT_TRUE(QFile::exists(outside + QStringLiteral("/tarnell_victim.htm")));
    EXPECT_TRUE(QFile::exists(dir + QStringLiteral("/other_program.htm")));
    EXPECT_TRUE(QFile::exists(dir + QStringLiteral("/sub/tarnell_deep.htm")));
    EXPECT_EQ(listsIn(dir), QStringList{QStringLiteral("tarnell_tempfiles_1._ex")});
}

namespace {

// A separate process with its own register, run by the helper program. It prints one file name per
// line, a line "list <path>" and finally "ready", then waits for a command on its input.
struct Instance
{
    QProcess process;
    QStringList names;
    QString list;

    void start(const QString &dir, const char *stem, int count)
    {
        process.start(QStringLiteral(TEMPFILE_HELPER),
                      {dir, QString::fromLatin1(stem), QString::number(count)});
        ASSERT_TRUE(process.waitForStarted(10000));
        for (;;) {
            // Output can arrive in pieces, so this waits for a whole line before reading. Each
            // wait has a limit, so a hanging helper fails the test and does not block it.
            while (!process.canReadLine())
                ASSERT_TRUE(process.waitForReadyRead(20000));
            const QString line = QString::fromLocal8Bit(process.readLine()).trimmed();
            if (line == QLatin1String("ready"))
                break;
            // The marker "list " is five characters long, so mid(5) leaves just the path.
            if (line.startsWith(QLatin1String("list ")))
                list = line.mid(5);
            else
                names << line;
        }
    }
    // Sends the command that tells the helper how to end and waits until the process is gone.
    // Later checks rely on that, as they look at what it left on disk.
    void end(const char *how)
    {
        process.write(how);
        process.write("\n");
        process.closeWriteChannel();
        ASSERT_TRUE(process.waitForFinished(20000));
    }
};

// False for an empty list too, so a helper that reported no names cannot pass the check.
bool allExist(const QStringList &names)
{
    for (const QString &n : names)
        if (!QFile::exists(n))
            return false;
    return !names.isEmpty();
}

} // namespace

TEST(TempFiles, TwoInstancesShareTheFolder)
{
    const QString base = testsupport::freshDir(QStringLiteral("temp4"));
    const QString dir = base + QStringLiteral("/tmp");
    QDir().mkpath(dir);
    touch(base + QStringLiteral("/precious.txt"));

    Instance a;
    a.start(dir, "pageA", 3);
    Instance b;
    b.start(dir, "pageB", 2);
    ASSERT_EQ(a.names.size(), 3);
    EXPECT_NE(a.list, b.list);
    EXPECT_TRUE(allExist(a.names)) << "a running instance's files are not touched";
    EXPECT_TRUE(allExist(b.names));
    EXPECT_EQ(listsIn(dir).size(), 2);

    // A ends abnormally; someone slipped a traversal into its list.
    a.end("crash");
    {
        // The inner block closes the file, so the added line is on disk before the next instance
        // reads the list.
        QFile list(a.list);
        ASSERT_TRUE(list.open(QIODevice::Append));
        list.write(QFile::encodeName(dir) + "/../precious.txt\n");
    }
    // After "crash" the files are still there, which gives the next instance something to clean
    // up.
    EXPECT_TRUE(allExist(a.names));

    // The next instance removes what A left, and nothing of B's.
    Instance c;
    c.start(dir, "pageC", 1);
    for (const QString &n : a.names)
        EXPECT_FALSE(QFile::exists(n)) << n.toStdString();
    // A's list is gone (C may have taken its free name for its own list).
    EXPECT_TRUE(!QFile::exists(a.list) || a.list == c.list);
    EXPECT_FALSE(readAll(c.list).contains("pageA"));
    // One list each for B, which is still running, and C; A's no longer counts.
    EXPECT_EQ(listsIn(dir).size(), 2);
    EXPECT_TRUE(allExist(b.names));
    EXPECT_TRUE(QFile::exists(b.list));
    EXPECT_TRUE(QFile::exists(base + QStringLiteral("/precious.txt")));

    b.end("quit");
    c.end("quit");
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList());
}

namespace {

// A counter that moves only when a test sets ticks. With available off, now() fails and the
// frequency is 0, as on a machine without such a counter.
struct FakeCounter : PerfCounter
{
    qint64 ticks = 0;
    qint64 freq = 1000;
    bool available = true;
    bool now(qint64 *t) const override
    {
        *t = ticks;
        return available;
    }
    qint64 frequency() const override { return available ? freq : 0; }
};

} // namespace

TEST(ProgramClock, MillisecondArithmetic)
{
    // Both expected values are two seconds' worth of ticks plus 1000: 2 * 1000 + 1000 = 3000, and
    // 2 * 1000000000 + 1000 = 2000001000.
    EXPECT_EQ(CPerfTimer::msToTicks(1000, 2000), 3000);
    EXPECT_EQ(CPerfTimer::msToTicks(1000000000, 2000), 2000001000);
    EXPECT_EQ(CPerfTimer::ticksToMs(1000, 3000), 3000);
    // A frequency of 0 yields 0 and must not lead to a division by zero.
    EXPECT_EQ(CPerfTimer::ticksToMs(0, 3000), 0);

    FakeCounter counter;
    counter.ticks = 500;
    CPerfTimer timer(counter);
    timer.Start();
    timer.SetDeadline(2000);
    // Start at 500 plus the 3000 ticks for 2000 ms gives 3500. The deadline counts as passed only
    // beyond that tick: not at 3500, but at 3501, when 3501 - 500 = 3001 ms have elapsed.
    EXPECT_EQ(timer.m_deadline, 3500);
    counter.ticks = 3500;
    EXPECT_FALSE(timer.DeadlinePassed());
    counter.ticks = 3501;
    EXPECT_TRUE(timer.DeadlinePassed());
    EXPECT_EQ(timer.ElapsedMs(), 3001);

    // Without a counter the timer stays at zero throughout, so callers get defined values and no
    // error.
    FakeCounter missing;
    missing.available = false;
    CPerfTimer none(missing);
    none.Start();
    none.SetDeadline(2000);
    EXPECT_EQ(none.m_deadline, 0);
    EXPECT_EQ(none.ElapsedMs(), 0);

    CPerfTimer real;
    real.Start();
    EXPECT_GE(real.ElapsedMs(), 0);
}

TEST(ProgramFolders, FoldersAndBuildOutputLevels)
{
    // Pairs of program path and expected folder. A last level "Release" or "debug" is dropped
    // below /proj/src and /proj/cpp but kept in /Tools/Release, and a "debug" further up the path
    // changes nothing.
    const std::pair<const char *, const char *> cases[] = {
        {"/proj/src/Release/stelvane", "/proj/src"},
        {"/Tools/Release/stelvane", "/Tools/Release"},
        {"/proj/cpp/debug/stelvane", "/proj/cpp"},
        {"/proj/src/debug/x/stelvane", "/proj/src/debug/x"},
        {"/opt/tarnell/stelvane", "/opt/tarnell"},
    };
    for (const auto &[path, folder] : cases)
        EXPECT_EQ(CProgramFolders::programFolderOf(QString::fromLatin1(path)),
                  QString::fromLatin1(folder))
            << path;
    // An empty path falls back to the current directory.
    EXPECT_EQ(CProgramFolders::programFolderOf(QString()), QDir::currentPath());

    const QString base = testsupport::freshDir(QStringLiteral("folders"));
    CProgramFolders folders(QStringLiteral("/opt/tarnell/stelvane"));
    folders.setSpecialFolder(CProgramFolders::UserAppData, base + QStringLiteral("/data"));
    // This folder does not exist, so GetCommonDataFolder() is expected to fall back to the
    // documents folder, without its trailing slash.
    folders.setSpecialFolder(CProgramFolders::CommonAppData,
                             base + QStringLiteral("/missing/deeper"));
    folders.setSpecialFolder(CProgramFolders::Documents, base + QStringLiteral("/docs/"));
    QDir().mkpath(base + QStringLiteral("/data"));
    EXPECT_EQ(folders.GetProgramFolder(), QStringLiteral("/opt/tarnell"));
    // The call also creates the two subfolders, and its result ends in a slash, unlike the other
    // folders checked here.
    EXPECT_EQ(folders.GetUserDataFolder(), base + QStringLiteral("/data/tarnell/stelvane/"));
    EXPECT_TRUE(QFileInfo(base + QStringLiteral("/data/tarnell/stelvane")).isDir());
    EXPECT_EQ(folders.GetCommonDataFolder(), base + QStringLiteral("/docs"));
    EXPECT_FALSE(folders.GetTempFolder().endsWith(QLatin1Char('/')));
}
