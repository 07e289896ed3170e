// Frames over TCP into the bus control: a peer on another thread pushes reply
// frames as fast as the connection takes them, the control (on the event
// loop of the main thread, as in the program) decodes every one. Reported:
// frames per second, wire bytes per second and the CPU share the control's
// thread used while receiving. A lost or damaged frame fails the run.
//
// The reference, in the same run: the same peer and stream into a plain
// blocking `recv()` loop that feeds every byte to the same `KelvoDecoder`
// (what any receiver has to do at the least). `ratio` is the control's wire
// rate over the reference's; `ratio_cpu` the reference's receiving thread's
// CPU time over the control's for the same bytes, which holds on a machine
// busy with other work, where both threads wait for a processor.
//
// A second reference takes the received bytes into the decoder in runs
// (`pushUntilReported`, what the control itself does) instead of one push
// per byte: `ratio_runs` / `ratio_cpu_runs` compare with that, the least a
// receiver with the same decoder has to do.

#include "BenchSupport.h"
#include "KelvoComm.h"
#include "KelvoConnectionState.h"
#include "KelvoDecoder.h"
#include "KelvoEncoder.h"
#include "KelvoTransports.h"
#include "WaitUntil.h"

#include <benchmark/benchmark.h>

#include <QTcpServer>
#include <QTcpSocket>

#include <fcntl.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

using benchsupport::threadCpuSeconds;
using benchsupport::wallSeconds;

struct AlwaysOpen : KelvoConnectionState
{
    bool connectionOpen() const override { return true; }
};

// A device's reply: FB 11 3F 02 00 and `dataBytes` of data, every eighth one
// a value that has to be stuffed.
QByteArray replyFrame(int dataBytes)
{
    QByteArray body = QByteArray::fromHex("FB113F0200");
    for (int i = 0; i < dataBytes; ++i)
        body.append(char(i % 8 == 7 ? 0xFE : i & 0x7F));
    return KelvoEncoder::encodeBody(body);
}

// The peer's side of a run: writes the stream from its own thread, blocking
// whenever the connection is full.
std::thread sendFrom(int fd, const QByteArray &stream)
{
    return std::thread([fd, &stream] {
        qsizetype done = 0;
        while (done < stream.size()) {
            const ssize_t n =
                ::send(fd, stream.constData() + done, size_t(stream.size() - done), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            done += n;
        }
    });
}

// The reference: the stream over a loopback connection into recv() and the
// decoder. The wall seconds it took (-1 when frames were lost) and the CPU
// seconds of the receiving thread.
struct ReferenceRun
{
    double wall = -1;
    double cpu = 0;
};

ReferenceRun recvIntoDecoder(const QByteArray &stream, int frames, bool byRuns)
{
    unsigned short port = 0;
    const int listener = benchsupport::listenOnLoopback(port, 1);
    const int receiver = benchsupport::connectToLoopback(port);
    const int peer = ::accept(listener, nullptr, nullptr);
    ::close(listener);

    KelvoDecoder decoder;
    int decoded = 0;
    char buffer[65536];
    const double wall0 = wallSeconds();
    const double cpu0 = threadCpuSeconds();
    std::thread writer = sendFrom(peer, stream);
    while (decoded < frames) {
        const ssize_t n = ::recv(receiver, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        if (byRuns) {
            QByteArrayView rest(buffer, n);
            while (!rest.isEmpty()) {
                KelvoDecoder::Step step = KelvoDecoder::Step::Ignored;
                rest = rest.sliced(decoder.pushUntilReported(rest, step, false));
                if (step == KelvoDecoder::Step::Frame)
                    ++decoded;
            }
            continue;
        }
        for (ssize_t i = 0; i < n; ++i)
            if (decoder.push(quint8(buffer[i])) == KelvoDecoder::Step::Frame)
                ++decoded;
    }
    ReferenceRun run;
    run.cpu = threadCpuSeconds() - cpu0;
    writer.join();
    if (decoded == frames)
        run.wall = wallSeconds() - wall0;
    ::close(peer);
    ::close(receiver);
    return run;
}

void BM_TcpFramesIntoTheControl(benchmark::State &state)
{
    const int frames = int(state.range(0));
    const QByteArray frame = replyFrame(int(state.range(1)));
    const QByteArray stream = frame.repeated(frames);

    double busySeconds = 0;
    double wall = 0;
    double referenceWall = 0;
    double referenceCpu = 0;
    double runsWall = 0;
    double runsCpu = 0;
    qint64 decodedTotal = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        AlwaysOpen open;
        KelvoComm control;
        KelvoComm::Services services;
        services.connection = &open;
        services.presenter = [](const QString &, const QString &, int) { return 1; };
        control.setServices(services);
        KelvoTransports transports(control);
        control.setRemoteHost(QStringLiteral("127.0.0.1"));
        control.setRemotePort(server.serverPort());
        transports.WinsockConnect();
        waitUntil([&] { return control.connectionType() == 2 && server.hasPendingConnections(); },
                  5000);
        QTcpSocket *peerSocket = server.nextPendingConnection();
        if (!peerSocket) {
            state.SkipWithError("no connection");
            break;
        }
        // The peer writes from its own thread on its own descriptor, blocking
        // whenever the connection is full.
        const int fd = ::dup(int(peerSocket->socketDescriptor()));
        peerSocket->abort();
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        int decoded = 0;
        int crcErrors = 0;
        QObject::connect(&control, &KelvoComm::MessageReceived, [&](int) { ++decoded; });
        QObject::connect(&control, &KelvoComm::CrcError, [&] { ++crcErrors; });
        state.ResumeTiming();

        const double cpu0 = threadCpuSeconds();
        const double wall0 = wallSeconds();
        std::thread peer = sendFrom(fd, stream);
        waitUntil([&] { return decoded >= frames; }, 60000);
        peer.join();
        busySeconds += threadCpuSeconds() - cpu0;
        wall += wallSeconds() - wall0;

        state.PauseTiming();
        ::close(fd);
        transports.WinsockClose();
        decodedTotal += decoded;
        if (decoded != frames || crcErrors != 0) {
            state.SkipWithError(
                QStringLiteral("frames lost or damaged: %1 of %2 decoded, %3 CRC errors")
                    .arg(decoded)
                    .arg(frames)
                    .arg(crcErrors)
                    .toStdString()
                    .c_str());
            break;
        }
        const ReferenceRun reference = recvIntoDecoder(stream, frames, false);
        const ReferenceRun runs = recvIntoDecoder(stream, frames, true);
        if (reference.wall < 0 || runs.wall < 0) {
            state.SkipWithError("the reference lost frames");
            break;
        }
        referenceWall += reference.wall;
        referenceCpu += reference.cpu;
        runsWall += runs.wall;
        runsCpu += runs.cpu;
        state.ResumeTiming();
    }
    state.counters["frames_per_s"] = benchmark::Counter(double(decodedTotal) / wall);
    state.counters["wire_MB_per_s"] =
        benchmark::Counter(double(decodedTotal) * double(frame.size()) / wall / 1e6);
    state.counters["control_cpu_pct"] = benchmark::Counter(100.0 * busySeconds / wall);
    state.counters["frame_bytes"] = benchmark::Counter(double(frame.size()));
    state.counters["reference_MB_per_s"] =
        benchmark::Counter(double(decodedTotal) * double(frame.size()) / referenceWall / 1e6);
    state.counters["ratio"] = benchmark::Counter(referenceWall / wall);
    state.counters["ratio_cpu"] = benchmark::Counter(referenceCpu / busySeconds);
    state.counters["ratio_runs"] = benchmark::Counter(runsWall / wall);
    state.counters["ratio_cpu_runs"] = benchmark::Counter(runsCpu / busySeconds);
}

BENCHMARK(BM_TcpFramesIntoTheControl)
    ->Args({100000, 16})
    ->Args({20000, 250})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
