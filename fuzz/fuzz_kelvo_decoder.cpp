// Feeds arbitrary bytes to the Kelvo frame decoder, cut into chunks that the
// input itself chooses, and checks that the chunking changes nothing: the
// same frames come out of one push per byte and of the chunked stream. Every
// frame found is taken apart in each layout and built again. Runs pushed at
// once (pushUntilReported) stop at the same bytes with the same steps.
//
// Input: byte 0 low nibble = number of chunk sizes that follow (each 1..256),
// then the stream. Byte 0 bit 4 picks the configuration program's receiver,
// bit 5 a small frame bound so that the drop of oversized frames is reached.

#include "FuzzCheck.h"
#include "KelvoBytes.h"
#include "KelvoCrc.h"
#include "KelvoDecoder.h"
#include "KelvoEncoder.h"
#include "KelvoFrame.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <cstdlib>
#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const quint8 header = data[0];
    size_t pos = 1;
    QList<int> sizes;
    for (int i = 0; i < (header & 0x0F) && pos < size; ++i)
        sizes.append(int(data[pos++]) + 1);
    const QByteArrayView stream(reinterpret_cast<const char *>(data + pos), qsizetype(size - pos));

    KelvoDecoder::Options options =
        (header & 0x10) ? KelvoDecoder::Options::stelvane() : KelvoDecoder::Options();
    if (header & 0x20)
        options.maxFrameBytes = 24;

    // Reference: one byte at a time, with every step that is reported when
    // runs of bytes are pushed at once.
    const auto quiet = [](KelvoDecoder::Step step) {
        using Step = KelvoDecoder::Step;
        return step == Step::Ignored || step == Step::Started || step == Step::Restarted ||
               step == Step::Stored || step == Step::ShiftPending;
    };
    KelvoDecoder single(options);
    QList<QByteArray> expected;
    QList<std::pair<qsizetype, KelvoDecoder::Step>> reported;
    for (qsizetype i = 0; i < stream.size(); ++i) {
        const KelvoDecoder::Step step = single.push(quint8(stream[i]));
        if (step == KelvoDecoder::Step::Frame)
            expected.append(single.frame().toByteArray());
        if (!quiet(step))
            reported.append({i, step});
        check(single.frame().size() <= options.maxFrameBytes + 1);
    }

    // Runs pushed at once stop after each reported step, at the same byte,
    // in the same state.
    KelvoDecoder runs(options);
    QList<std::pair<qsizetype, KelvoDecoder::Step>> runSteps;
    qsizetype runFrames = 0;
    for (qsizetype at = 0; at < stream.size();) {
        KelvoDecoder::Step step = KelvoDecoder::Step::Ignored;
        at += runs.pushUntilReported(stream.sliced(at), step, true);
        if (quiet(step))
            continue;
        runSteps.append({at - 1, step});
        if (step == KelvoDecoder::Step::Frame)
            check(runFrames < expected.size() && runs.frame() == expected[runFrames++]);
    }
    check(runSteps == reported);
    check(runs.inFrame() == single.inFrame() && runs.crc() == single.crc());

    // The same stream in the chunks the input asked for.
    KelvoDecoder chunked(options);
    QList<QByteArray> got;
    qsizetype at = 0;
    for (int i = 0; at < stream.size(); ++i) {
        const qsizetype n = sizes.isEmpty() ? stream.size() : sizes[i % sizes.size()];
        chunked.feed(stream.sliced(at, qMin(n, stream.size() - at)),
                     [&](QByteArrayView f) { got.append(f.toByteArray()); });
        at += n;
    }
    check(got == expected);
    check(chunked.counters().frames == single.counters().frames);
    check(chunked.counters().crcErrors == single.counters().crcErrors);
    check(chunked.counters().oversized == single.counters().oversized);

    for (const QByteArray &frame : expected) {
        check(frame.size() >= qMin(options.minCommandFrame, options.minMessageFrame));
        check(quint8(frame.back()) == kelvo::Stop);
        check(KelvoCrc::compute(frame.first(frame.size() - 1)) == 0);
        for (bool tagged : {false, true}) {
            const KelvoFrame f = KelvoFrame::decode(frame, tagged);
            check(f.data.size() <= frame.size());
            check(f.fields.rxCMD >= 0 && f.fields.rxCMD <= 255);
        }
        // Built again from its body, the frame reads back the same.
        const QByteArray body = frame.first(frame.size() - 3);
        KelvoDecoder again;
        QList<QByteArray> back;
        KelvoEncoder::Options o;
        again.feed(KelvoEncoder::encodeBody(body, o),
                   [&](QByteArrayView f) { back.append(f.toByteArray()); });
        if (frame.size() >= 8)
            check(back.size() == 1 && back[0] == frame);
    }
    return 0;
}
