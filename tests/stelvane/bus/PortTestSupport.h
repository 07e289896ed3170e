/*
 * Gives the port tests the far end of a line. With a pseudo-terminal the test works on the master
 * through readFd() and writeFd() while the port opens the slave by its path; with TCP a listener
 * on the loopback address takes the port's connect. The destructors close what the structs opened,
 * but a socket returned by accept() belongs to the caller.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <QThread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <vector>

// Pseudo-terminals and loopback sockets for the port tests.
namespace porttest {

struct Pty
{
    int master = -1;
    int slave = -1; // kept open so the line stays up while the port reopens
    QString path;

    Pty()
    {
        char name[128] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) == 0) {
            path = QString::fromLocal8Bit(name);
            // Raw mode turns off echo, line buffering and newline translation, so binary bytes
            // such as 0x03 or 0x0D pass unchanged.
            termios t{};
            ::tcgetattr(slave, &t);
            ::cfmakeraw(&t);
            ::tcsetattr(slave, TCSANOW, &t);
        }
    }
    ~Pty()
    {
        ::close(master);
        ::close(slave);
    }
};

// Reads up to `count` bytes or until `ms` pass without data.
inline QByteArray readFd(int fd, qsizetype count, int ms = 2000)
{
    QByteArray out;
    char buffer[8192];
    while (out.size() < count) {
        pollfd p{fd, POLLIN, 0};
        // The timeout starts anew for each chunk, so the whole call may take longer than `ms`;
        // bytes read before a timeout are still returned.
        if (::poll(&p, 1, ms) <= 0)
            break;
        const ssize_t n =
            ::read(fd, buffer, size_t(std::min<qsizetype>(sizeof buffer, count - out.size())));
        if (n <= 0)
            break;
        out.append(buffer, n);
    }
    return out;
}

inline void writeFd(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        // A write may take only part of the bytes, so the rest is offered again from `done`.
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            return;
        done += n;
    }
}

struct Listener
{
    int fd = -1;
    quint16 port = 0;

    explicit Listener(int backlog = 4)
    {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(fd, backlog);
        // The port was left at 0 for bind, so the system chose a free one, which has to be read
        // back.
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~Listener() { ::close(fd); }

    int accept(int ms = 3000)
    {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0)
            return -1;
        return ::accept(fd, nullptr, nullptr);
    }
};

// A listener whose queue is full leaves further connects hanging.
struct FullListener
{
    Listener listener{0};
    std::vector<int> fillers;
    FullListener()
    {
        for (int i = 0; i < 3; ++i) {
            // Non-blocking, since a connect that finds the queue full would otherwise hold up this
            // constructor.
            const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(listener.port);
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a);
            fillers.push_back(s);
        }
        QThread::msleep(50);
    }
    ~FullListener()
    {
        for (int s : fillers)
            ::close(s);
    }
    QString name() const { return QStringLiteral("127.0.0.1:%1").arg(listener.port); }
};

} // namespace porttest
