// Long lists in INI files: a tag list saved and loaded again, and a table of
// write templates loaded, with the section read and written in one call,
// against the reference way of one file read per key and one rewrite per
// entry. Counters: ours_ms for the list's size, ref_ms and ours_ref_ms for
// RefEntries entries (the reference is quadratic: at the full size it takes
// minutes), and ratio = ref_ms / ours_ref_ms; ours_cpu_ms is the thread's
// CPU time of ours, apart from waiting for the disk. The goal: 20,000
// entries load and save in under 500 ms.

#include "CIniFile.h"
#include "TagListFile.h"
#include "WriteTemplates.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <time.h>
#include <unistd.h>

namespace {

constexpr int RefEntries = 2000;

QString scratchFile(const QString &name)
{
    const QString folder =
        QDir::tempPath() + QStringLiteral("/bench_ini_lists_") + QString::number(::getpid());
    QDir().mkpath(folder);
    return folder + u'/' + name;
}

std::vector<modTagBoxes::ListedTag> tags(int count)
{
    std::vector<modTagBoxes::ListedTag> list;
    for (int i = 0; i < count; ++i) {
        modTagBoxes::ListedTag tag;
        tag.serialNo = QStringLiteral("E00401%1").arg(i, 10, 16, QLatin1Char('0')).toUpper();
        tag.group = QString::number(i % 16);
        tag.caption = QStringLiteral("Tag %1").arg(i + 1);
        list.push_back(tag);
    }
    return list;
}

// The reference: the list written one entry at a time and read one key at a
// time, each call a full read or rewrite of the file.
void referenceSave(const QString &path, const std::vector<modTagBoxes::ListedTag> &list)
{
    QFile::remove(path);
    CIniFile ini(path);
    ini.WriteString(QStringLiteral("FileType"), QStringLiteral("Generator"),
                    QStringLiteral("Tavro"));
    ini.WriteNumber(QStringLiteral("FileType"), QStringLiteral("Type"), 901);
    for (size_t i = 0; i < list.size(); ++i)
        ini.WriteString(QStringLiteral("SerialNumbers"), QString::number(i + 1),
                        list[i].serialNo + u',' + list[i].group + u',' + list[i].caption);
}

size_t referenceLoad(const QString &path, const QString &section)
{
    const CIniFile ini(path);
    const QStringList keys = ini.GetAllKeyNames(section);
    size_t taken = 0;
    for (qsizetype p = 1; p < keys.size(); ++p)
        taken += ini.GetString(section, keys[p], QString()).isEmpty() ? 0 : 1;
    return taken;
}

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double oursTagList(const QString &path, int count, benchmark::State &state, double *cpu = nullptr)
{
    const auto list = tags(count);
    QElapsedTimer t;
    t.start();
    const double cpu0 = cpuMs();
    const QString error = TagListFile::save(path, list, QStringLiteral("bench"),
                                            QStringLiteral("1.0"), QStringLiteral("today"));
    std::vector<modTagBoxes::ListedTag> back;
    const auto result = TagListFile::load(path, back);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (cpu)
        *cpu = cpuMs() - cpu0;
    if (!error.isEmpty() || result != TagListFile::LoadResult::Taken || back.size() != list.size())
        state.SkipWithError("tag list not read back");
    return ms;
}

void BM_TagListSaveAndLoad(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QString path = scratchFile(QStringLiteral("tags.txt"));
    double ours = 0, oursCpu = 0, oursRef = 0, ref = 0;
    for (auto _ : state) {
        ours = oursTagList(path, count, state, &oursCpu);
        oursRef = oursTagList(path, RefEntries, state);
        QElapsedTimer t;
        t.start();
        referenceSave(path, tags(RefEntries));
        if (referenceLoad(path, QStringLiteral("SerialNumbers")) != size_t(RefEntries))
            state.SkipWithError("reference list not read back");
        ref = double(t.nsecsElapsed()) / 1e6;
    }
    state.counters["ours_ms"] = ours;
    state.counters["ours_cpu_ms"] = oursCpu;
    state.counters["ours_ref_ms"] = oursRef;
    state.counters["ref_ms"] = ref;
    state.counters["ratio"] = ref / oursRef;
    QFile::remove(path);
}
BENCHMARK(BM_TagListSaveAndLoad)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);

void writeTemplates(const QString &path, int count)
{
    QFile::remove(path);
    CIniFile ini(path);
    CIniFile::Entries entries;
    for (int i = 0; i < count; ++i)
        entries.emplace_back(QString::number(i + 1),
                             QStringLiteral("Template %1,0,4,1,0011223344556677").arg(i));
    ini.WriteSectionEntries(modTagTemplates::Section, entries);
}

void BM_TemplatesLoad(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QString path = scratchFile(QStringLiteral("templates.ini"));
    const QString refPath = scratchFile(QStringLiteral("templates-ref.ini"));
    writeTemplates(path, count);
    writeTemplates(refPath, RefEntries);
    double ours = 0, oursRef = 0, ref = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (modTagTemplates::loadTemplates(CIniFile(path)).size() != count)
            state.SkipWithError("templates not read");
        ours = double(t.nsecsElapsed()) / 1e6;
        t.restart();
        modTagTemplates::loadTemplates(CIniFile(refPath));
        oursRef = double(t.nsecsElapsed()) / 1e6;
        t.restart();
        referenceLoad(refPath, modTagTemplates::Section);
        ref = double(t.nsecsElapsed()) / 1e6;
    }
    state.counters["ours_ms"] = ours;
    state.counters["ours_ref_ms"] = oursRef;
    state.counters["ref_ms"] = ref;
    state.counters["ratio"] = ref / oursRef;
    QFile::remove(path);
    QFile::remove(refPath);
}
BENCHMARK(BM_TemplatesLoad)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QDir(QFileInfo(scratchFile(QStringLiteral("x"))).absolutePath()).removeRecursively();
    return 0;
}
