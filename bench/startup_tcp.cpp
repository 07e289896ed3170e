// Tavro's start over TCP, as the operator starts it: the program itself is
// started with a connection on the command line ("-c3f@127.0.0.1:port") to a
// peer here, offscreen, in a fresh folder. Measured from the start of the
// process: when the TCP connection stands at the peer (the reference: the
// program cannot send before it) and when the first bytes of its first
// command arrive. Reported: both, the time between them and the ratio.

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <unistd.h>

namespace {

constexpr int kGiveUpMs = 20000;

void BM_StartToFirstCommandOverTcp(benchmark::State &state)
{
    benchsupport::warnIfUnoptimised();
    const QString folder =
        QDir::tempPath() + QStringLiteral("/bench_startup_") + QString::number(::getpid());
    double connectMs = 0, firstMs = 0;
    int runs = 0;
    for (auto _ : state) {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder + QStringLiteral("/config"));
        QTcpServer peer;
        peer.listen(QHostAddress::LocalHost, 0);
        QProcess program;
        program.setWorkingDirectory(folder);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/config"));
        env.insert(QStringLiteral("HOME"), folder);
        program.setProcessEnvironment(env);
        program.setProgram(QStringLiteral(TAVRO_PROGRAM));
        program.setArguments({QStringLiteral("-nologo"),
                              QStringLiteral("-c3f@127.0.0.1:%1").arg(peer.serverPort())});

        QEventLoop loop;
        QElapsedTimer clock;
        qint64 connectedAt = -1, firstBytesAt = -1;
        QTcpSocket *socket = nullptr;
        QObject::connect(&peer, &QTcpServer::newConnection, &loop, [&] {
            socket = peer.nextPendingConnection();
            if (!socket || connectedAt >= 0)
                return;
            connectedAt = clock.nsecsElapsed();
            QObject::connect(socket, &QTcpSocket::readyRead, &loop, [&] {
                if (firstBytesAt < 0) {
                    firstBytesAt = clock.nsecsElapsed();
                    loop.quit();
                }
            });
        });
        QTimer::singleShot(kGiveUpMs, &loop, &QEventLoop::quit);
        clock.start();
        program.start();
        loop.exec();
        program.kill();
        program.waitForFinished();
        if (connectedAt < 0 || firstBytesAt < 0) {
            state.SkipWithError("no connection or no command from the program");
            break;
        }
        connectMs += double(connectedAt) / 1e6;
        firstMs += double(firstBytesAt) / 1e6;
        ++runs;
    }
    QDir(folder).removeRecursively();
    if (runs == 0)
        return;
    state.counters["connected_ms"] = connectMs / runs;
    state.counters["first_command_ms"] = firstMs / runs;
    state.counters["after_connect_ms"] = (firstMs - connectMs) / runs;
    state.counters["ratio"] = firstMs / connectMs;
}

BENCHMARK(BM_StartToFirstCommandOverTcp)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

} // namespace
