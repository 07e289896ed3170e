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
class LogFileAppender
{
public:
    LogFileAppender();
    ~LogFileAppender();
    LogFileAppender(const LogFileAppender &) = delete;
    LogFileAppender &operator=(const LogFileAppender &) = delete;

    // Appends `bytes` to the file at `path` (created when missing) and
    // returns the file's new length, or -1 when it cannot be opened or
    // written (nothing stays open for it then).
    qint64 append(const QString &path, const QByteArray &bytes);
    // Closes every file held open.
    void closeAll();

    // Files held open at most; the oldest is closed for another.
    static constexpr std::size_t MaxOpenFiles = 4;

private:
    struct Open;
    Open *openFor(const QString &path);

    std::map<QString, std::unique_ptr<Open>> m_open;
    quint64 m_useCounter = 0;
};
