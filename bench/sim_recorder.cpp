// The simulator's recorder at its bound: a client on another thread sends
// 9-byte chunks (no frames, so nothing is answered) over the TCP server link,
// one at a time, each waiting until the simulator has recorded it, until the
// recorder holds its 100,000 entries. Reported: the memory the process grew
// by, the bytes recorded (the reference) and their ratio.

#include "BenchSupport.h"
#include "Recorder.h"
#include "SimConfig.h"
#include "SimLink.h"
#include "Simulator.h"

#include <benchmark/benchmark.h>

#include <QEventLoop>

#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

namespace {

using benchsupport::residentKb;

constexpr int kChunkBytes = 9;

void BM_RecorderAtItsBound(benchmark::State &state)
{
    for (auto _ : state) {
        kelvosim::SimConfig config;
        config.devices.push_back(kelvosim::DeviceConfig());
        kelvosim::LinkConfig link;
        link.name = QStringLiteral("tcp");
        link.port = 0;
        config.links.push_back(link);
        kelvosim::Simulator sim(config);
        QString error;
        if (!sim.start(&error)) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
        kelvosim::Recorder &rec = sim.recorder();
        const int entries = rec.limit();
        std::atomic<int> recorded{0};
        QObject::connect(&rec, &kelvosim::Recorder::recorded, &rec,
                         [&recorded] { recorded.fetch_add(1, std::memory_order_release); });
        const long kb0 = residentKb();

        QEventLoop loop;
        const quint16 port = sim.link(0)->port();
        std::thread client([&] {
            const int fd = benchsupport::connectToLoopback(port);
            const int on = 1;
            if (fd >= 0 && ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0) {
                const char chunk[kChunkBytes] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
                // The connection itself is an entry.
                while (recorded.load(std::memory_order_acquire) < 1)
                    std::this_thread::yield();
                for (int i = 0; i < entries; ++i) {
                    const int before = recorded.load(std::memory_order_acquire);
                    if (::send(fd, chunk, sizeof chunk, MSG_NOSIGNAL) != kChunkBytes)
                        break;
                    while (recorded.load(std::memory_order_acquire) == before)
                        std::this_thread::yield();
                }
            }
            if (fd >= 0)
                ::close(fd);
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        client.join();
        const long grownKb = residentKb() - kb0;

        qint64 bytes = 0;
        for (const kelvosim::RecordEntry &e : rec.entries())
            bytes += e.bytes.size() + e.frame.size();
        state.counters["entries"] = double(rec.entries().size());
        state.counters["recorded_MB"] = double(bytes) / 1e6;
        state.counters["rss_grown_MB"] = double(grownKb) * 1024.0 / 1e6;
        state.counters["ratio_to_data"] = double(grownKb) * 1024.0 / double(bytes);
    }
}

BENCHMARK(BM_RecorderAtItsBound)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
