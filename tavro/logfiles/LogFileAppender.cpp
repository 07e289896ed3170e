#include "LogFileAppender.h"

#include <QFile>

#include <sys/stat.h>

struct LogFileAppender::Open
{
    QFile file;
    dev_t device = 0;
    ino_t inode = 0;
    quint64 lastUse = 0;
};

LogFileAppender::LogFileAppender() = default;

LogFileAppender::~LogFileAppender()
{
    closeAll();
}

void LogFileAppender::closeAll()
{
    m_open.clear();
}

LogFileAppender::Open *LogFileAppender::openFor(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    auto it = m_open.find(path);
    if (it != m_open.end()) {
        // Still the file the name points to?
        struct stat byName
        {};
        if (::stat(native.constData(), &byName) == 0 && byName.st_dev == it->second->device &&
            byName.st_ino == it->second->inode)
            return it->second.get();
        m_open.erase(it);
    }
    if (m_open.size() >= MaxOpenFiles) {
        auto oldest = m_open.begin();
        for (auto i = m_open.begin(); i != m_open.end(); ++i)
            if (i->second->lastUse < oldest->second->lastUse)
                oldest = i;
        m_open.erase(oldest);
    }
    auto entry = std::make_unique<Open>();
    entry->file.setFileName(path);
    if (!entry->file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return nullptr;
    struct stat own
    {};
    if (::fstat(entry->file.handle(), &own) != 0 || !S_ISREG(own.st_mode))
        return nullptr;
    entry->device = own.st_dev;
    entry->inode = own.st_ino;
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
    if (open->file.write(bytes) != bytes.size()) {
        m_open.erase(path);
        return -1;
    }
    struct stat now
    {};
    if (::fstat(open->file.handle(), &now) != 0) {
        m_open.erase(path);
        return -1;
    }
    return qint64(now.st_size);
}
