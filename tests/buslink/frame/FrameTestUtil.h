#pragma once

#include "HexBytes.h"
#include "KelvoBytes.h"
#include "KelvoEncoder.h"

#include <QByteArray>
#include <QList>

#include <random>

namespace frametest {

using testsupport::hex;
using testsupport::spaced;

// The wire form of an unstuffed frame that already carries its CRC and stop
// byte, without recomputing anything: lets a test send a damaged frame.
inline QByteArray stuffUnstuffedFrame(const QByteArray &frame)
{
    QByteArray wire;
    wire.append(frame[0]);
    for (qsizetype i = 1; i + 1 < frame.size(); ++i)
        KelvoEncoder::appendStuffed(wire, quint8(frame[i]));
    wire.append(char(kelvo::Stop));
    return wire;
}

// Cuts `bytes` into chunks: sizes drawn from 1..maxChunk by a seeded
// generator, so a failure can be replayed.
inline QList<QByteArray> randomChunks(const QByteArray &bytes, unsigned seed, int maxChunk)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> size(1, maxChunk);
    QList<QByteArray> chunks;
    for (qsizetype pos = 0; pos < bytes.size();) {
        const qsizetype n = qMin<qsizetype>(size(rng), bytes.size() - pos);
        chunks.append(bytes.mid(pos, n));
        pos += n;
    }
    return chunks;
}

} // namespace frametest
