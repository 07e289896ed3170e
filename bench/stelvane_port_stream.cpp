// A continuous stream through Stelvane's communication port for 10 s: the
// port sits on one end of a pseudo-terminal pair; a peer thread on the other
// end writes a counting pattern as fast as the line takes it while the port
// sends the same pattern the other way, and both ends check every byte.
// Then the port stays open with no traffic for 2 s and the CPU time of the
// whole process over that time is taken: its send and receive threads must
// sleep (near 0 %).
//
// Reported: bytes per second each way, lost or wrong bytes (must be 0), and
// the CPU share while silent.

#include "CCommPort.h"
#include "ComPortMap.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

constexpr int StreamSeconds = 10;
constexpr int SilentSeconds = 2;
constexpr int ChunkBytes = 4096;

quint8 patternByte(quint64 i)
{
    return quint8((i * 7 + (i >> 8)) & 0xFF);
}

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void BM_PortStream(benchmark::State &state)
{
    for (auto _ : state) {
        int master = -1, slave = -1;
        char name[128] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
            state.SkipWithError("no pseudo-terminal");
            return;
        }
        termios t{};
        ::tcgetattr(master, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(master, TCSANOW, &t);
        ::fcntl(master, F_SETFL, O_NONBLOCK);
        qputenv("TAVRO_COMPORTS", QByteArray("COM9=") + name);
        ComPortMap map(QDir::tempPath() + "/stelvane_bench_comports.ini");
        CCommPort::Options o;
        o.comPorts = &map;
        o.settleDelayMs = 1;
        CCommPort port(std::move(o));
        if (!port.Open("COM9", 921600) || !port.Start()) {
            state.SkipWithError("port did not open");
            return;
        }

        std::atomic<bool> streaming{true};
        std::atomic<quint64> peerReceived{0}, peerWrong{0}, peerSent{0};
        // The peer: writes the pattern and checks what the port sends.
        std::thread peer([&] {
            quint8 out[ChunkBytes], in[ChunkBytes];
            quint64 sent = 0, received = 0, wrong = 0;
            int pending = 0, offset = 0;
            while (streaming.load() || received < quint64(port.bytesSent())) {
                pollfd p{master, short(POLLIN | (streaming.load() ? POLLOUT : 0)), 0};
                if (::poll(&p, 1, 100) <= 0) {
                    if (!streaming.load())
                        break;
                    continue;
                }
                if (p.revents & POLLIN) {
                    const ssize_t n = ::read(master, in, sizeof in);
                    for (ssize_t i = 0; i < n; ++i)
                        wrong += in[i] != patternByte(received++);
                }
                if ((p.revents & POLLOUT) && streaming.load()) {
                    if (pending == 0) {
                        for (int i = 0; i < ChunkBytes; ++i)
                            out[i] = patternByte(sent + quint64(i));
                        pending = ChunkBytes;
                        offset = 0;
                    }
                    const ssize_t n = ::write(master, out + offset, size_t(pending));
                    if (n > 0) {
                        pending -= int(n), offset += int(n), sent += quint64(n);
                    }
                }
            }
            peerReceived = received;
            peerWrong = wrong;
            // `sent` counts only what reached the line; the rest of a chunk
            // still pending was never written.
            peerSent = sent;
        });

        // The worker's side: sends the pattern, reads and checks everything.
        quint64 portReceived = 0, portWrong = 0, portSent = 0;
        quint8 out[ChunkBytes];
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(StreamSeconds);
        while (std::chrono::steady_clock::now() < end) {
            for (int i = 0; i < ChunkBytes; ++i)
                out[i] = patternByte(portSent + quint64(i));
            port.Write(out, ChunkBytes);
            portSent += ChunkBytes;
            int b;
            while ((b = port.ReadByte()) >= 0)
                portWrong += quint8(b) != patternByte(portReceived++);
        }
        streaming = false;
        port.WaitSendComplete(5000);
        // Drain what is still on the way to the port.
        while (port.WaitForData(300)) {
            int b;
            while ((b = port.ReadByte()) >= 0)
                portWrong += quint8(b) != patternByte(portReceived++);
        }
        peer.join();

        // Open and silent.
        const double cpuBefore = processCpuSeconds();
        std::this_thread::sleep_for(std::chrono::seconds(SilentSeconds));
        const double idleCpu = (processCpuSeconds() - cpuBefore) / SilentSeconds * 100.0;

        state.counters["to_device_Bps"] = double(portSent) / StreamSeconds;
        state.counters["from_device_Bps"] = double(portReceived) / StreamSeconds;
        state.counters["lost_to_device"] = double(portSent - peerReceived.load());
        state.counters["lost_from_device"] = double(peerSent.load() - portReceived);
        state.counters["wrong_bytes"] = double(portWrong + peerWrong.load());
        state.counters["idle_cpu_percent"] = idleCpu;
        if (portSent != peerReceived.load() || peerSent.load() != portReceived || portWrong ||
            peerWrong.load())
            state.SkipWithError("bytes lost or damaged");
        port.Stop();
        ::close(master);
        ::close(slave);
        qunsetenv("TAVRO_COMPORTS");
    }
}
BENCHMARK(BM_PortStream)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
