// Encoding and decoding speed of the Kelvo frame codec. The decode figure is
// bytes of stuffed wire data per second: a stream of typical frames (replies
// of 16 to 250 data bytes, a good share of them values that must be stuffed)
// fed in 4 KiB chunks, as a socket or serial read hands them over.

#include "KelvoDecoder.h"
#include "KelvoEncoder.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

#include <random>

namespace {

QByteArray makeStream(qsizetype targetBytes)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> len(16, 250);
    std::uniform_int_distribution<int> byte(0, 255);
    QByteArray stream;
    while (stream.size() < targetBytes) {
        QByteArray body = QByteArray::fromHex("FB112102 00");
        const int n = len(rng);
        for (int i = 0; i < n; ++i) {
            // One in eight bytes is a value that has to be stuffed.
            const int v = byte(rng);
            body.append(char((v & 7) == 0 ? 0xF8 + (v >> 3) % 8 : v));
        }
        KelvoEncoder::appendEncoded(stream, body, KelvoEncoder::Options());
    }
    return stream;
}

void BM_Decode(benchmark::State &state)
{
    const QByteArray stream = makeStream(1 << 20);
    const qsizetype chunk = state.range(0);
    KelvoDecoder decoder;
    qint64 frames = 0;
    for (auto _ : state) {
        for (qsizetype at = 0; at < stream.size(); at += chunk) {
            frames +=
                decoder.feed(QByteArrayView(stream).sliced(at, qMin(chunk, stream.size() - at)),
                             [](QByteArrayView f) { benchmark::DoNotOptimize(f.data()); });
        }
    }
    state.SetBytesProcessed(state.iterations() * stream.size());
    state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Decode)->Arg(1)->Arg(4096);

void BM_Encode(benchmark::State &state)
{
    KelvoEncoder::Command command;
    command.cmd = 0x0F;
    std::mt19937 rng(3);
    for (int i = 0; i < state.range(0); ++i)
        command.data.append(char(rng()));
    qint64 bytes = 0;
    for (auto _ : state) {
        const auto wire = KelvoEncoder::encodeCommand(command);
        bytes += wire->size();
        benchmark::DoNotOptimize(wire->data());
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_Encode)->Arg(0)->Arg(64)->Arg(1024);

} // namespace

BENCHMARK_MAIN();
