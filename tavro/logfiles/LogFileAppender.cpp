/*
 * Appends bytes to files that stay open between calls, while making sure the name still leads to
 * the open file. append asks openFor for an entry; openFor first drains the inotify queue, then
 * reuses the entry, confirms it with stat, or opens the file anew. The entries, the use counter
 * and the one inotify descriptor are shared by all paths without locking, so calls on one instance
 * must not overlap.
 */
#include "LogFileAppender.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

// IN_ATTRIB is needed because deleting a file that is still held open changes its link count at
// once, while IN_DELETE_SELF waits until the last descriptor closes. IN_MODIFY is left out, so the
// appender's own writes raise no events.
constexpr quint32 FileEvents = IN_MOVE_SELF | IN_DELETE_SELF | IN_ATTRIB;
constexpr quint32 FolderEvents =
    IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_MOVE_SELF | IN_DELETE_SELF;

qint64 steadyMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

} // namespace

struct LogFileAppender::Open
{
    QFile file;
    // Device and inode together identify the file; the inode number can't be reused while the file
    // is held open, so a match is reliable.
    dev_t device = 0;
    ino_t inode = 0;
    quint64 lastUse = 0;
    // The name is checked before the next line.
    bool checkByName = true;
    qint64 checkedAtMs = 0;
    int fileWatch = -1;
    // The file's length: read at each check by name, counted on by the
    // lines written in between.
    qint64 size = 0;
};

LogFileAppender::LogFileAppender() = default;

LogFileAppender::~LogFileAppender()
{
    closeAll();
}

void LogFileAppender::closeAll()
{
    m_open.clear();
    // Closing the descriptor drops all its watches at once; the next append creates a new one.
    if (m_watchFd >= 0)
        ::close(m_watchFd);
    m_watchFd = -1;
}

void LogFileAppender::takeChanges()
{
    if (m_watchFd < 0)
        return;
    alignas(inotify_event) char events[4096];
    bool changed = false;
    // The descriptor is non-blocking, so the loop ends once the queue is empty. The events are not
    // examined: one of them is enough to mark every entry.
    while (::read(m_watchFd, events, sizeof events) > 0)
        changed = true;
    if (changed)
        for (auto &entry : m_open)
            entry.second->checkByName = true;
}

void LogFileAppender::watch(Open &open, const QByteArray &native)
{
    if (m_watchFd < 0)
        m_watchFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_watchFd < 0)
        return;
    // When this fails, fileWatch is -1 and openFor checks the name before every line.
    open.fileWatch = ::inotify_add_watch(m_watchFd, native.constData(), FileEvents);
    const QByteArray folder = QFile::encodeName(QFileInfo(open.file.fileName()).absolutePath());
    // A folder shared by several files has one watch; it stays while the
    // instance lives (its events only cause a check by name).
    ::inotify_add_watch(m_watchFd, folder.constData(), FolderEvents | IN_ONLYDIR);
}

void LogFileAppender::forget(const QString &path)
{
    const auto it = m_open.find(path);
    if (it == m_open.end())
        return;
    if (it->second->fileWatch >= 0)
        ::inotify_rm_watch(m_watchFd, it->second->fileWatch);
    m_open.erase(it);
}

LogFileAppender::Open *LogFileAppender::openFor(const QString &path)
{
    takeChanges();
    const qint64 now = steadyMs();
    auto it = m_open.find(path);
    // Reuse without a check needs all of these. Checked at 1000 ms, a quiet file is reused at 1249
    // ms and checked by name at 1250 ms.
    if (it != m_open.end() && !it->second->checkByName && it->second->fileWatch >= 0 &&
        now - it->second->checkedAtMs < RecheckMs)
        return it->second.get();
    const QByteArray native = QFile::encodeName(path);
    if (it != m_open.end()) {
        Open &open = *it->second;
        // Still the file the name points to?
        struct stat byName
        {};
        if (::stat(native.constData(), &byName) == 0 && byName.st_dev == open.device &&
            byName.st_ino == open.inode) {
            open.checkByName = false;
            open.checkedAtMs = now;
            // Reading the size again takes in what other programs have appended since the last
            // check.
            open.size = qint64(byName.st_size);
            return &open;
        }
        forget(path);
    }
    if (m_open.size() >= MaxOpenFiles) {
        auto oldest = m_open.begin();
        for (auto i = m_open.begin(); i != m_open.end(); ++i)
            if (i->second->lastUse < oldest->second->lastUse)
                oldest = i;
        // Passes a copy of the key, because forget erases the map node that holds the original.
        forget(QString(oldest->first));
    }
    auto entry = std::make_unique<Open>();
    entry->file.setFileName(path);
    if (!entry->file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return nullptr;
    struct stat own
    {};
    // Anything but a regular file is refused; returning destroys the entry, which closes the file
    // before it reaches the map.
    if (::fstat(entry->file.handle(), &own) != 0 || !S_ISREG(own.st_mode))
        return nullptr;
    entry->device = own.st_dev;
    entry->inode = own.st_ino;
    entry->size = qint64(own.st_size);
    // The watches come after the open, so the first check by name (before
    // the next line) covers a change in between.
    watch(*entry, native);
    Open *raw = entry.get();
    m_open[path] = std::move(entry);
    return raw;
}

qint64 LogFileAppender::append(const QString &path, const QByteArray &bytes)
{
    Open *open = openFor(path);
    if (!open)
        return -1;
    open->lastUse = ++m_useCounter;
    // The file is unbuffered, so a short write shows here; the entry is dropped and the next
    // append opens the file afresh.
    if (open->file.write(bytes) != bytes.size()) {
        forget(path);
        return -1;
    }
    open->size += bytes.size();
    return open->size;
}
