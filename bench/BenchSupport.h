#pragma once

// Small measuring helpers shared by the benchmarks.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <time.h>
#include <unistd.h>

namespace benchsupport {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TAVRO_BENCH_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TAVRO_BENCH_SANITIZED 1
#endif
#endif

// Why this build's figures are not the product's, or nullptr for an
// optimised build without sanitizers. A sanitizer build (what the tests run)
// takes about twice as long to start a program as a Release build: its
// figures compare only with figures of the same kind of build.
inline const char *unoptimisedBuildNote()
{
#if defined(TAVRO_BENCH_SANITIZED)
    return "sanitizer build: figures are not comparable with a Release build's";
#elif !defined(NDEBUG)
    return "build without NDEBUG (Debug): figures are not comparable with a Release build's";
#else
    return nullptr;
#endif
}

// Prints unoptimisedBuildNote(), when there is one, on stderr.
inline void warnIfUnoptimised()
{
    if (const char *note = unoptimisedBuildNote())
        std::fprintf(stderr, "***NOTE*** %s\n", note);
}

// The monotonic clock in seconds.
inline double wallSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The CPU time of the calling thread in seconds.
inline double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The resident memory of this process in kB.
inline long residentKb()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// A TCP socket listening on 127.0.0.1 at a free port, which `port` gets;
// -1 when that fails.
inline int listenOnLoopback(unsigned short &port, int backlog = 16)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof at;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&at), sizeof at) != 0 ||
        ::listen(fd, backlog) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&at), &len) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(at.sin_port);
    return fd;
}

// A blocking TCP connection to 127.0.0.1:port; -1 when it is refused.
inline int connectToLoopback(unsigned short port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace benchsupport
