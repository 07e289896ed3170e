// The HTTP file server window under sequential GETs of a 10 kB page: a client
// on another thread connects, asks for the page, reads the reply to the end
// and closes, again and again, while the window (shown, with its event log)
// serves on the main thread's event loop as in the program. The reference is
// a plain file server on the same folder asked by the same client: Python's
// http.server (`python3 -m http.server`, started here; `ratio`), and, for
// comparison, a bare file-serving loop on its own thread (accept, read the
// request, open and read the file, write it, close; `ratio_to_bare_loop`).
// Reported: requests per second of each and the ratios (and the ratio of the
// servers' CPU time per request, `ratio_cpu`); and, in a second
// run, the memory the process grows by over 10,000 requests once the event
// log is at its bound (flat means the log keeps no history of its own).

#include "BenchSupport.h"
#include "frmHttp.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTextEdit>

#include <fcntl.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

namespace {

using benchsupport::connectToLoopback;
using benchsupport::listenOnLoopback;
using benchsupport::residentKb;
using benchsupport::wallSeconds;

constexpr int kPageBytes = 10 * 1024;
constexpr int kRequests = 3000;
const char kRequest[] = "GET /index.html HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";

QString pageFolder()
{
    const QString folder =
        QDir::tempPath() + QStringLiteral("/bench_http_") + QString::number(::getpid());
    QDir().mkpath(folder);
    QFile page(folder + QStringLiteral("/index.html"));
    if (page.open(QIODevice::WriteOnly)) {
        QByteArray body("<html><body><pre>\n");
        while (body.size() < kPageBytes - 20)
            body.append("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcde\n");
        body.append("</pre></body></html>");
        page.write(body);
    }
    return folder;
}

// One GET: the bytes of the reply, or -1 when the connection failed.
long getOnce(quint16 port)
{
    const int fd = connectToLoopback(port);
    if (fd < 0)
        return -1;
    if (::send(fd, kRequest, sizeof kRequest - 1, MSG_NOSIGNAL) < 0) {
        ::close(fd);
        return -1;
    }
    long total = 0;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        total += n;
    }
    ::close(fd);
    return total;
}

// The client: `count` sequential GETs; the seconds they took, and whether
// every reply carried the page.
struct ClientRun
{
    double seconds = 0;
    bool complete = true;
    // The serving side's CPU seconds, where measured.
    double serverCpu = 0;
};

ClientRun runClient(quint16 port, int count)
{
    ClientRun run;
    const double t0 = wallSeconds();
    for (int i = 0; i < count; ++i)
        if (getOnce(port) < kPageBytes)
            run.complete = false;
    run.seconds = wallSeconds() - t0;
    return run;
}

// The reference: accept, read to the blank line, open and read the file,
// send it, close; one connection at a time.
class PlainFileServer
{
public:
    explicit PlainFileServer(const QString &folder)
        : m_path((folder + QStringLiteral("/index.html")).toStdString())
    {
        m_listen = listenOnLoopback(m_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~PlainFileServer()
    {
        m_stop = true;
        ::shutdown(m_listen, SHUT_RDWR);
        m_thread.join();
        ::close(m_listen);
    }
    quint16 port() const { return m_port; }

private:
    void serve()
    {
        while (!m_stop) {
            const int fd = ::accept(m_listen, nullptr, nullptr);
            if (fd < 0)
                return;
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                request.append(buffer, size_t(n));
            }
            const int file = ::open(m_path.c_str(), O_RDONLY);
            std::string reply = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n";
            for (ssize_t n; file >= 0 && (n = ::read(file, buffer, sizeof buffer)) > 0;)
                reply.append(buffer, size_t(n));
            if (file >= 0)
                ::close(file);
            ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(fd);
        }
    }

    std::string m_path;
    int m_listen = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Python's http.server on the folder, on a free loopback port; stopped with
// the object. port() is 0 when it could not be started.
class PythonFileServer
{
public:
    explicit PythonFileServer(const QString &folder)
    {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty())
            return;
        quint16 port = 0;
        {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            port = probe.serverPort();
        }
        m_process.setWorkingDirectory(folder);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(python, {QStringLiteral("-m"), QStringLiteral("http.server"),
                                 QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                                 QString::number(port)});
        if (!m_process.waitForStarted())
            return;
        // Ready once it takes a connection.
        for (int tries = 0; tries < 3000; ++tries) {
            const int fd = connectToLoopback(port);
            if (fd >= 0) {
                ::close(fd);
                m_port = port;
                return;
            }
            ::usleep(10000);
        }
    }
    ~PythonFileServer()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    quint16 port() const { return m_port; }
    // The CPU seconds the server has used so far.
    double cpuSeconds() const
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(m_process.processId()));
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        // After the command name in parentheses: state is field 3, user and
        // system time fields 14 and 15.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 13)
            return 0;
        return double(fields[11].toLongLong() + fields[12].toLongLong()) /
               double(sysconf(_SC_CLK_TCK));
    }

private:
    QProcess m_process;
    quint16 m_port = 0;
};

// The HTTP window on the folder, listening on a free port, shown.
std::unique_ptr<frmHttp> openWindow(const QString &folder)
{
    frmHttp::Setup setup;
    setup.rootFolder = folder;
    setup.port = 0;
    setup.presenter = [](const QString &, const QString &, int) { return 1; };
    auto window = std::make_unique<frmHttp>(setup);
    window->resize(640, 400);
    window->show();
    QCoreApplication::processEvents();
    return window;
}

// Runs the client on its own thread while this thread's event loop serves.
ClientRun clientAgainstWindow(quint16 port, int count)
{
    QEventLoop loop;
    ClientRun run;
    std::thread client([&] {
        run = runClient(port, count);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    const double cpu0 = benchsupport::threadCpuSeconds();
    loop.exec();
    const double cpu = benchsupport::threadCpuSeconds() - cpu0;
    client.join();
    run.serverCpu = cpu;
    return run;
}

void BM_HttpSequentialGets(benchmark::State &state)
{
    const QString folder = pageFolder();
    double oursSeconds = 0, plainSeconds = 0, pythonSeconds = 0;
    double oursCpu = 0, pythonCpu = 0;
    for (auto _ : state) {
        const std::unique_ptr<frmHttp> window = openWindow(folder);
        const quint16 port = window->server().serverPort();

        // Alternating halves, so a busy moment of the machine falls on all.
        PlainFileServer plain(folder);
        PythonFileServer python(folder);
        if (python.port() == 0) {
            state.SkipWithError("python3 -m http.server could not be started");
            break;
        }
        bool complete = true;
        for (int half = 0; half < 2; ++half) {
            const ClientRun ours = clientAgainstWindow(port, kRequests / 2);
            const ClientRun bare = runClient(plain.port(), kRequests / 2);
            const double pythonCpu0 = python.cpuSeconds();
            const ClientRun py = runClient(python.port(), kRequests / 2);
            pythonCpu += python.cpuSeconds() - pythonCpu0;
            oursCpu += ours.serverCpu;
            complete = complete && ours.complete && bare.complete && py.complete;
            oursSeconds += ours.seconds;
            plainSeconds += bare.seconds;
            pythonSeconds += py.seconds;
        }
        if (!complete) {
            state.SkipWithError("a reply did not carry the page");
            break;
        }
        window->closeFromProgram();
    }
    const double iterations = double(state.iterations());
    const double ours = kRequests * iterations / oursSeconds;
    const double plain = kRequests * iterations / plainSeconds;
    const double python = kRequests * iterations / pythonSeconds;
    state.counters["ours_req_per_s"] = ours;
    state.counters["python_req_per_s"] = python;
    state.counters["bare_loop_req_per_s"] = plain;
    state.counters["ratio"] = ours / python;
    state.counters["ratio_to_bare_loop"] = ours / plain;
    // CPU per request of Python's server over ours (the window's thread):
    // what holds on a machine busy with other work.
    state.counters["ratio_cpu"] = pythonCpu / oursCpu;
    QDir(folder).removeRecursively();
}

BENCHMARK(BM_HttpSequentialGets)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The window's memory over many requests: resident size after 2,000 requests
// (the log at its length bound) and after 10,000 more.
void BM_HttpMemoryOverManyRequests(benchmark::State &state)
{
    const QString folder = pageFolder();
    for (auto _ : state) {
        const std::unique_ptr<frmHttp> window = openWindow(folder);
        const quint16 port = window->server().serverPort();
        clientAgainstWindow(port, 2000);
        const long kb0 = residentKb();
        const ClientRun run = clientAgainstWindow(port, 10000);
        const long kb1 = residentKb();
        state.counters["rss_after_2000_MB"] = double(kb0) / 1024.0;
        state.counters["rss_after_12000_MB"] = double(kb1) / 1024.0;
        state.counters["grown_bytes_per_req"] = double(kb1 - kb0) * 1024.0 / 10000.0;
        if (!run.complete)
            state.SkipWithError("a reply did not carry the page");
        window->closeFromProgram();
    }
    QDir(folder).removeRecursively();
}

BENCHMARK(BM_HttpMemoryOverManyRequests)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace
