/*
 * Hands out unique file names in one folder and keeps a locked list of them, so that files left
 * behind by an instance that died can be removed by a later one. ensureList drives the order: its
 * first call cleans up unlocked lists, then creates this instance's own; note calls it too, while
 * makeUniqueName works without it. The flock on the open list is the sign that an instance is
 * alive: it ends with the process, however that ends, and a clean-up deletes nothing for a list
 * whose lock it cannot get.
 */
#include "CTempFileRegister.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kListStem[] = "tempfiles";
const char kListExtension[] = "._ex";
// Has to match the names createList builds from prefix, stem and extension, such as
// tarnell_tempfiles_1._ex; otherwise the clean-up would not find old lists and isOwnTempFile would
// not refuse them.
const char kListPattern[] = "tarnell_tempfiles_*._ex";
constexpr int kFileMode = 0600;

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

bool isOwnRegularFile(const struct stat &st)
{
    return S_ISREG(st.st_mode) && st.st_uid == geteuid();
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

QString stripTrailingSeparator(QString folder)
{
    // Names are built from this folder and later compared as text. With "/tmp/" kept, a noted
    // "/tmp//tarnell_a_1.htm" would fail isOwnTempFile in an instance that uses "/tmp", as a slash
    // remains in the name part.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

} // namespace

CTempFileRegister::CTempFileRegister(const QString &folder, const QString &programName)
    : m_folder(stripTrailingSeparator(folder.isEmpty() ? QDir::tempPath() : folder))
    , m_programName(programName)
{
    if (m_programName.isEmpty() && QCoreApplication::instance())
        m_programName = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

CTempFileRegister::~CTempFileRegister()
{
    if (m_listFd >= 0) {
        // Unlinked while still locked, so no other instance takes it for stale.
        ::unlink(encoded(m_listName).constData());
        ::close(m_listFd);
    }
}

QByteArray CTempFileRegister::header()
{
    return "# file names mentioned below are temporary files written by \n"
           "# tarnell electronic programs. You can delete thoose files\n"
           "# (including this one) when you are sure that \n"
           "# no tarnell program is still running on your PC\n"
           "#\n";
}

QString CTempFileRegister::makeUniqueName(const QString &stem, const QString &extension) const
{
    const QString fullStem = namePrefix() + (stem.isEmpty() ? m_programName : stem);
    QString ext = extension;
    if (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    const time_t now = ::time(nullptr);
    QString oldest;
    // An age in seconds has to exceed 0 to count: with now at 1000, files changed at 940 and 990
    // have ages 60 and 10 and the first is kept, while one changed at 1000 is passed over.
    time_t oldestAge = 0;
    for (int n = 1; n < NameLimit; ++n) {
        const QString name = QStringLiteral("%1/%2_%3.%4").arg(m_folder, fullStem).arg(n).arg(ext);
        const QByteArray path = encoded(name);
        // O_EXCL makes the test and the creation one step, so two instances trying the same number
        // cannot both get it.
        const int fd = ::open(path.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, kFileMode);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST)
            continue;
        // Only a plain file of our own may be reused; a link or another
        // user's file in a shared folder is never emptied.
        struct stat st
        {};
        if (::lstat(path.constData(), &st) == 0 && isOwnRegularFile(st) &&
            now - st.st_mtime > oldestAge) {
            oldestAge = now - st.st_mtime;
            oldest = name;
        }
    }
    if (oldest.isEmpty())
        return QString();
    const int fd = ::open(encoded(oldest).constData(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return QString();
    struct stat st
    {};
    const bool ok = ::fstat(fd, &st) == 0 && isOwnRegularFile(st);
    ::close(fd);
    return ok ? oldest : QString();
}

bool CTempFileRegister::ensureList()
{
    if (!m_listTried) {
        // Set before the attempt, so a failed creation is not repeated on each note. Cleaning up
        // first frees the numbers of stale lists for createList.
        m_listTried = true;
        cleanUpStaleLists();
        createList();
    }
    return m_listFd >= 0;
}

void CTempFileRegister::note(const QString &name)
{
    if (!ensureList() || name.isEmpty())
        return;
    const QByteArray line = encoded(name) + '\n';
    qsizetype done = 0;
    // A write may take just part of the line, so the loop goes on from the first byte not yet
    // written.
    while (done < line.size()) {
        const ssize_t n = ::write(m_listFd, line.constData() + done, size_t(line.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += n;
    }
}

void CTempFileRegister::cleanUpStaleLists()
{
    const QStringList lists = QDir(m_folder).entryList({QString::fromLatin1(kListPattern)},
                                                       QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &list : lists)
        cleanUpList(m_folder + QLatin1Char('/') + list);
}

// A line names a file this program may delete: directly inside the temporary
// folder, of the program's prefix, and not a list of another instance.
bool CTempFileRegister::isOwnTempFile(const QString &line) const
{
    const QString folderPrefix = m_folder + QLatin1Char('/');
    // With the folder "/tmp", "/tmp/tarnell_page_3.htm" passes; "/tmp/sub/tarnell_a_1.htm" fails
    // on its slash, "/tmp/tarnell_tempfiles_2._ex" on the list pattern, and the list's "#" header
    // lines fail right here.
    if (!line.startsWith(folderPrefix))
        return false;
    const QString name = line.mid(folderPrefix.size());
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") ||
        name == QLatin1String("..") || !name.startsWith(namePrefix()))
        return false;
    return !QDir::match(QString::fromLatin1(kListPattern), name);
}

void CTempFileRegister::cleanUpList(const QString &path)
{
    const QByteArray listPath = encoded(path);
    // The folder listing also gives links to files; O_NOFOLLOW refuses to open a link that bears a
    // list's name.
    const int fd = ::open(listPath.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st
    {};
    struct stat linked
    {};
    // A list held by a running instance is locked and left alone; a list
    // that was replaced under its name after we opened it is not ours to judge.
    if (::fstat(fd, &st) != 0 || !isOwnRegularFile(st) || ::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
        ::lstat(listPath.constData(), &linked) != 0 || !sameFile(st, linked) ||
        st.st_size > MaxListBytes) {
        ::close(fd);
        return;
    }
    QByteArray content;
    content.resize(qsizetype(st.st_size));
    qsizetype got = 0;
    while (got < content.size()) {
        const ssize_t n = ::read(fd, content.data() + got, size_t(content.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    content.truncate(got);
    // The named files go first and the list last, so a clean-up that is cut off here leaves the
    // names for the next instance.
    for (const QByteArray &raw : content.split('\n')) {
        const QString line = QFile::decodeName(raw).trimmed();
        if (!isOwnTempFile(line))
            continue;
        const QByteArray target = encoded(line);
        struct stat tst
        {};
        // unlink never follows a link; a link itself may go, if it is ours.
        if (::lstat(target.constData(), &tst) == 0 && tst.st_uid == geteuid() &&
            (S_ISREG(tst.st_mode) || S_ISLNK(tst.st_mode)))
            ::unlink(target.constData());
    }
    if (::ftruncate(fd, 0) != 0) {
        // Emptying is a courtesy; the list goes next anyway.
    }
    ::unlink(listPath.constData());
    ::close(fd);
}

bool CTempFileRegister::createList()
{
    const QString stem = namePrefix() + QLatin1String(kListStem);
    // The name format below brings its own dot, so "._ex" goes in as "_ex".
    QString ext = QString::fromLatin1(kListExtension).mid(1);
    for (int n = 1; n < NameLimit; ++n) {
        const QString name = QStringLiteral("%1/%2_%3.%4").arg(m_folder, stem).arg(n).arg(ext);
        const QByteArray path = encoded(name);
        const int fd =
            ::open(path.constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW, kFileMode);
        if (fd < 0)
            continue;
        struct stat st
        {};
        struct stat linked
        {};
        // Another instance cleaning up may have taken the fresh, unlocked
        // file for stale in the moment before the lock: then try the next.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &st) != 0 ||
            ::lstat(path.constData(), &linked) != 0 || !sameFile(st, linked)) {
            ::close(fd);
            continue;
        }
        const QByteArray text = header();
        // A header that cannot be written whole ends the search instead of trying the next number,
        // and the unfinished list is removed.
        if (::write(fd, text.constData(), size_t(text.size())) != ssize_t(text.size())) {
            ::unlink(path.constData());
            ::close(fd);
            return false;
        }
        // The descriptor stays open because closing it would release the lock. ensureList reports
        // success by this member, so it is set once the list is locked and has its header.
        m_listFd = fd;
        m_listName = name;
        return true;
    }
    return false;
}
