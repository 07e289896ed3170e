// Stelvane's first page, as the operator starts it: a fresh process builds
// the program as main() does (StelvaneProgram) with "-c127.0.0.1:<port>
// -a3f -autostart" against the simulator's default reader here (which
// serves a configuration), in a fresh folder, offscreen unless
// QT_QPA_PLATFORM says otherwise. Measured from the process start until its
// HTML view has finished loading its first page and the page, as the browser
// holds it, is in the file STELVANE_SHOWN_PAGE names.
//
// The reference, in the same run and in turns with it: a fresh process of
// this same file (so the same libraries load) that shows a bare browser view
// with a one-line page, until that page is in the file the same way.
// Reported: both (min / median / max) and the ratio of the medians, which is
// what the program adds to the browser's own start.
//
// Optionally a third kind of process in the same turns, for comparing with
// an earlier build: STELVANE_BENCH_REFERENCE names a Stelvane program file
// whose build writes every shown page to the file STELVANE_SHOWN_PAGE names
// (the earlier builds did, in the way the children here do); its start to
// that file is `reference_ms`, and `ratio_to_reference` the ratio of the
// medians. Every kind is timed by that one mark: the first page's file.

#include "BenchSupport.h"
#include "CHmView.h"
#include "CMainFrame.h"
#include "ConfigAreaPersona.h"
#include "ConfigurableAreas.h"
#include "RegistryStore.h"
#include "SimConfig.h"
#include "SimDevice.h"
#include "SimLink.h"
#include "Simulator.h"
#include "StelvaneProgram.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QSaveFile>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

// QtWebEngine frees one of its own objects through a base without a virtual
// destructor; in a sanitizer build the children would stop there, as the
// program would (its main() says the same).
extern "C" __attribute__((visibility("default"), used)) const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}

namespace {

constexpr int kGiveUpMs = 30000;
constexpr int kTurns = 7;
const char kProgramChild[] = "--stelvane-program";
const char kBareChild[] = "--bare-view";
const char kShownPageVariable[] = "STELVANE_SHOWN_PAGE";
const char kReferenceVariable[] = "STELVANE_BENCH_REFERENCE";

// The browser's start is the same for both children: the same binary, the
// sandbox off (the program is often run as root here), the same platform.
void prepareBrowserEnvironment()
{
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Once `view` has finished loading a page: the page's name and the page as
// the browser holds it into the shown-page file, as the earlier builds of
// the program wrote it; then the child ends.
void recordFirstPage(QWebEngineView *view)
{
    const QString path = qEnvironmentVariable(kShownPageVariable);
    QObject::connect(view, &QWebEngineView::loadFinished, view, [view, path](bool ok) {
        if (!ok)
            return;
        const QString url = view->url().fileName();
        view->page()->toHtml([path, url](const QString &html) {
            QSaveFile file(path);
            if (file.open(QIODevice::WriteOnly)) {
                file.write((url + QLatin1Char('\n') + html).toUtf8());
                file.commit();
            }
            QCoreApplication::exit(0);
        });
    });
}

// The program as main() builds it, with the arguments that follow the
// child's switch; it records its first page, then ends.
int runProgramChild(int argc, char **argv)
{
    prepareBrowserEnvironment();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("stelvane"));
    RegistryStore registry(QStringLiteral("stelvane"));
    StelvaneProgram::Setup setup;
    setup.registry = &registry;
    setup.programPath = QStringLiteral(STELVANE_PROGRAM);
    StelvaneProgram program(std::move(setup));
    if (!program.Init(QApplication::arguments().mid(2)) || !program.Start())
        return program.Exit();
    CHmView *view = program.frame() ? program.frame()->htmlView() : nullptr;
    if (!view)
        return 2;
    recordFirstPage(view->browser());
    if (!program.Show())
        return program.Exit();
    const int result = qapp.exec();
    const int code = program.Exit();
    return result != 0 ? result : code;
}

// A bare browser view in a window of the program's size with a one-line
// page of its own profile (off the record, as the program's).
int runBareChild(int argc, char **argv)
{
    prepareBrowserEnvironment();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication qapp(argc, argv);
    QWebEngineProfile profile;
    QWebEngineView view;
    auto *page = new QWebEnginePage(&profile, &view);
    view.setPage(page);
    view.resize(1000, 700);
    recordFirstPage(&view);
    view.show();
    view.setHtml(QStringLiteral("<html><body><p>Stelvane</p></body></html>"));
    return qapp.exec();
}

struct Figures
{
    std::vector<double> ms;

    double min() const { return *std::min_element(ms.begin(), ms.end()); }
    double max() const { return *std::max_element(ms.begin(), ms.end()); }
    double median() const
    {
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        const size_t n = sorted.size();
        return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }
};

// One start in a fresh folder: the milliseconds from the process start until
// its first page is in the shown-page file, or -1.
double timeOneStart(const QString &program, const QStringList &arguments)
{
    const QString folder = QDir::tempPath() + QStringLiteral("/bench_stelvane_first_page_") +
                           QString::number(::getpid());
    QDir(folder).removeRecursively();
    for (const char *sub : {"config", "data", "common", "cache", "pages"})
        QDir().mkpath(folder + QLatin1Char('/') + QLatin1String(sub));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), folder);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), folder + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_DATA_DIRS"), folder + QStringLiteral("/common"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), folder + QStringLiteral("/cache"));
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    if (env.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty())
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString shownPage = folder + QStringLiteral("/pages/shown.htm");
    env.insert(QLatin1String(kShownPageVariable), shownPage);

    QProcess child;
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(folder);
    child.setProgram(program);
    child.setArguments(arguments);
    child.setStandardOutputFile(QProcess::nullDevice());
    child.setStandardErrorFile(QProcess::nullDevice());

    QEventLoop loop;
    QElapsedTimer clock;
    qint64 loadedAt = -1;
    const auto loaded = [&] {
        if (loadedAt < 0) {
            loadedAt = clock.nsecsElapsed();
            loop.quit();
        }
    };
    QFileSystemWatcher watcher;
    watcher.addPath(folder + QStringLiteral("/pages"));
    QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &loop, [&] {
        if (QFileInfo::exists(shownPage))
            loaded();
    });
    QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kGiveUpMs, &loop, &QEventLoop::quit);
    clock.start();
    child.start();
    loop.exec();
    // A child of this file ends by itself once its page is recorded; a
    // reference program is asked to.
    if (child.state() != QProcess::NotRunning) {
        child.terminate();
        if (!child.waitForFinished(10000)) {
            child.kill();
            child.waitForFinished();
        }
    }
    QDir(folder).removeRecursively();
    return loadedAt < 0 ? -1 : double(loadedAt) / 1e6;
}

void BM_StelvaneFirstPage(benchmark::State &state)
{
    // The simulator's default reader with its configuration, on a free port.
    kelvosim::SimConfig config = kelvosim::SimConfig::defaults();
    for (kelvosim::LinkConfig &link : config.links)
        link.port = 0;
    kelvosim::Simulator sim(config);
    for (const auto &device : sim.devices())
        if (device->config().configurable)
            kelvosim::installConfigAreaPersona(*device, configurable::makeAreas());
    QString error;
    if (!sim.start(&error) || sim.links().empty()) {
        state.SkipWithError(qPrintable(QStringLiteral("simulator: ") + error));
        return;
    }
    const QStringList programArguments{
        QStringLiteral("-c127.0.0.1:%1").arg(sim.links().front()->port()), QStringLiteral("-a3f"),
        QStringLiteral("-autostart")};
    const QString self = QCoreApplication::applicationFilePath();
    const QString reference = qEnvironmentVariable(kReferenceVariable);

    Figures program, bare, earlier;
    int turn = 0;
    for (auto _ : state) {
        // In turns, each kind first every other time, so a drifting machine
        // weighs on all alike.
        std::vector<int> kinds{0, 1};
        if (!reference.isEmpty())
            kinds.push_back(2);
        std::rotate(kinds.begin(), kinds.begin() + (turn++ % kinds.size()), kinds.end());
        for (const int kind : kinds) {
            double ms = -1;
            switch (kind) {
            case 0:
                ms = timeOneStart(self,
                                  QStringList{QLatin1String(kProgramChild)} + programArguments);
                if (ms >= 0)
                    program.ms.push_back(ms);
                break;
            case 1:
                ms = timeOneStart(self, {QLatin1String(kBareChild)});
                if (ms >= 0)
                    bare.ms.push_back(ms);
                break;
            default:
                ms = timeOneStart(reference, programArguments);
                if (ms >= 0)
                    earlier.ms.push_back(ms);
                break;
            }
            if (ms < 0) {
                state.SkipWithError(kind == 0   ? "the program showed no page"
                                    : kind == 1 ? "the bare view loaded no page"
                                                : "the reference program showed no page");
                sim.stop();
                return;
            }
        }
    }
    sim.stop();
    if (program.ms.empty())
        return;
    state.counters["first_page_ms"] = program.median();
    state.counters["bare_view_ms"] = bare.median();
    state.counters["ratio"] = program.median() / bare.median();
    std::printf("first page:       min %.0f  median %.0f  max %.0f ms\n", program.min(),
                program.median(), program.max());
    std::printf("bare view's page: min %.0f  median %.0f  max %.0f ms\n", bare.min(), bare.median(),
                bare.max());
    std::printf("ratio of the medians: %.2f\n", program.median() / bare.median());
    if (!earlier.ms.empty()) {
        state.counters["reference_ms"] = earlier.median();
        state.counters["ratio_to_reference"] = program.median() / earlier.median();
        std::printf("reference program: min %.0f  median %.0f  max %.0f ms, ratio %.2f\n",
                    earlier.min(), earlier.median(), earlier.max(),
                    program.median() / earlier.median());
    }
}

BENCHMARK(BM_StelvaneFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kTurns);

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 2 && std::strcmp(argv[1], kProgramChild) == 0)
        return runProgramChild(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], kBareChild) == 0)
        return runBareChild(argc, argv);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchsupport::warnIfUnoptimised();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
