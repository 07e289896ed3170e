#pragma once

// The child processes of a test process: which there are, the wait for one
// to end, and a guard that ends those a failed test leaves running.

#include "DeliveredWait.h"

#include <QDirIterator>
#include <QFile>
#include <QList>
#include <QSocketNotifier>

#include <csignal>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// The children of this process, from every thread.
inline QList<pid_t> childProcesses()
{
    QList<pid_t> out;
    QDirIterator tasks(QStringLiteral("/proc/self/task"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (tasks.hasNext()) {
        QFile children(tasks.next() + QStringLiteral("/children"));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &pid : children.readAll().split(' '))
            if (!pid.trimmed().isEmpty())
                out << pid_t(pid.trimmed().toInt());
    }
    return out;
}

// Waits, with the event loop running, until the child `pid` has ended, and
// collects it (its status in `status`): its end is an event here (a process
// descriptor turns readable), and the deadline only ends a wait that failed.
inline bool waitForChildEnd(pid_t pid, int *status, int deadlineMs = 10000)
{
    const int descriptor = int(::syscall(SYS_pidfd_open, pid, 0));
    if (descriptor < 0)
        return false;
    QSocketNotifier ended(descriptor, QSocketNotifier::Read);
    const bool collected =
        DeliveredWait::until([&] { return ::waitpid(pid, status, WNOHANG) == pid; }, deadlineMs);
    ::close(descriptor);
    return collected;
}

// Ends and collects, as it goes, every child that was not there when it was
// made: what a test that failed before ending it leaves running.
class NewChildrenGuard
{
public:
    NewChildrenGuard()
        : m_before(childProcesses())
    {}
    NewChildrenGuard(const NewChildrenGuard &) = delete;
    NewChildrenGuard &operator=(const NewChildrenGuard &) = delete;
    ~NewChildrenGuard()
    {
        for (pid_t child : childProcesses())
            if (!m_before.contains(child) && ::kill(child, SIGKILL) == 0)
                ::waitpid(child, nullptr, 0);
    }

    // The children made since.
    QList<pid_t> newChildren() const
    {
        QList<pid_t> made;
        for (pid_t child : childProcesses())
            if (!m_before.contains(child))
                made << child;
        return made;
    }

private:
    QList<pid_t> m_before;
};

} // namespace testsupport
