// AutoLog lines per second at inventory rates: a data-window line with the
// date-time stamp written to the log file, kept open between lines, against
// the design's way of opening and closing the file for every line; and, in
// one run, against a bare `write()` loop of the same stamped line to a file
// held open (the least any logger has to do), with the ratio of the two.

#include "AutoLog.h"
#include "BenchSupport.h"
#include "CIniFile.h"
#include "LogClock.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

namespace {

using benchsupport::wallSeconds;

QString scratchFolder()
{
    const QString folder =
        QDir::tempPath() + QStringLiteral("/bench_autolog_") + QString::number(::getpid());
    QDir().mkpath(folder);
    return folder;
}

void BM_AutoLogLine(benchmark::State &state)
{
    const QString folder = scratchFolder();
    CIniFile ini(folder + QStringLiteral("/tavro.ini"));
    AutoLog log(ini, folder, LogClock::system());
    log.initLogFileNames();
    log.autoLogOn = true;
    const QString line = QStringLiteral("E0040100123456789ABC [ISO15693] (17)");
    for (auto _ : state)
        log.logData(line, true);
    state.SetItemsProcessed(state.iterations());
    log.closeFiles();
    QDir(folder).removeRecursively();
}
BENCHMARK(BM_AutoLogLine);

// The same line appended by opening and closing the file each time.
void BM_OpenAppendClose(benchmark::State &state)
{
    const QString folder = scratchFolder();
    const QString path = folder + QStringLiteral("/TavroLog.txt");
    const QByteArray bytes("14 Dec 2026 14:05:09,E0040100123456789ABC [ISO15693] (17)\r\n");
    for (auto _ : state) {
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Append);
        f.write(bytes);
        f.close();
    }
    state.SetItemsProcessed(state.iterations());
    QDir(folder).removeRecursively();
}
BENCHMARK(BM_OpenAppendClose);

// Ours and the bare loop alternately, in halves, so a busy moment of the
// machine falls on both.
void BM_AutoLogAgainstBareWrite(benchmark::State &state)
{
    constexpr int kLines = 200000;
    const QString folder = scratchFolder();
    const QString line = QStringLiteral("E0040100123456789ABC [ISO15693] (17)");
    const QByteArray bytes("14 Dec 2026 14:05:09,E0040100123456789ABC [ISO15693] (17)\r\n");
    const QByteArray barePath = QFile::encodeName(folder + QStringLiteral("/bare.txt"));
    double oursSeconds = 0, bareSeconds = 0;
    for (auto _ : state) {
        CIniFile ini(folder + QStringLiteral("/tavro.ini"));
        AutoLog log(ini, folder, LogClock::system());
        log.initLogFileNames();
        log.autoLogOn = true;
        const int fd = ::open(barePath.constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        for (int half = 0; half < 2; ++half) {
            double t0 = wallSeconds();
            for (int i = 0; i < kLines / 2; ++i)
                log.logData(line, true);
            oursSeconds += wallSeconds() - t0;
            t0 = wallSeconds();
            for (int i = 0; i < kLines / 2; ++i)
                benchmark::DoNotOptimize(::write(fd, bytes.constData(), size_t(bytes.size())));
            bareSeconds += wallSeconds() - t0;
        }
        ::close(fd);
        log.closeFiles();
        QFile::remove(log.autoLogFile);
        QFile::remove(QFile::decodeName(barePath));
    }
    const double lines = double(kLines) * double(state.iterations());
    state.counters["ours_lines_per_s"] = lines / oursSeconds;
    state.counters["bare_write_lines_per_s"] = lines / bareSeconds;
    state.counters["ratio"] = bareSeconds / oursSeconds;
    QDir(folder).removeRecursively();
}
BENCHMARK(BM_AutoLogAgainstBareWrite)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
