// AutoLog lines per second at inventory rates: a data-window line with the
// date-time stamp written to the log file, kept open between lines, against
// the design's way of opening and closing the file for every line.

#include "AutoLog.h"
#include "CIniFile.h"
#include "LogClock.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <unistd.h>

namespace {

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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
