#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>

class QFile;

// Appends to log files, keeping each file open between lines. Every append
// reaches the system before it returns (no buffer of ours), so a program that
// is killed between two lines loses none; opening and closing per line costs
// too much at inventory rates. A file that was moved, deleted or replaced
// since the last line is opened again by its name, so the line lands where
// the name points now.
//
// Whether the name still points to the open file is asked by name only when
// the system reported a change to the file or its folder (inotify), and
// otherwise at most every `RecheckMs` (for changes further up the path); a
// line costs one write and one look at the inotify queue.
class LogFileAppender
{
public:
    LogFileAppender();
    ~LogFileAppender();
    LogFileAppender(const LogFileAppender &) = delete;
    LogFileAppender &operator=(const LogFileAppender &) = delete;

    // Appends `bytes` to the file at `path` (created when missing) and
    // returns the file's new length, or -1 when it cannot be opened or
    // written (nothing stays open for it then). The length is the one read
    // at the last check by name plus the lines written since, so what
    // another program appends shows by the next check.
    qint64 append(const QString &path, const QByteArray &bytes);
    // Closes every file held open.
    void closeAll();

    // Files held open at most; the oldest is closed for another.
    static constexpr std::size_t MaxOpenFiles = 4;
    // The longest time an open file goes without its name being checked.
    static constexpr qint64 RecheckMs = 250;

private:
    struct Open;
    Open *openFor(const QString &path);
    // Reads what the system reported since the last line; anything marks
    // every open file for a check by name.
    void takeChanges();
    void watch(Open &open, const QByteArray &native);
    // Closes the file and drops its watch.
    void forget(const QString &path);

    std::map<QString, std::unique_ptr<Open>> m_open;
    quint64 m_useCounter = 0;
    int m_watchFd = -1; // the inotify instance; -1 when there is none
};
