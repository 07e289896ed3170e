/*
 * Builds frames in two stages: a range-checked command becomes an unstuffed body, and
 * appendEncoded turns any body into wire bytes. The CRC is taken over the unstuffed bytes while
 * the stuffed ones are written, which lets a receiver check it after removing the stuffing.
 * Refusals are decided before the first append, so the output is left as it was.
 */
#include "KelvoEncoder.h"

#include "KelvoBytes.h"
#include "KelvoCrc.h"

namespace {

bool isByte(int v)
{
    return v >= 0 && v <= 255;
}

} // namespace

std::optional<QByteArray> KelvoEncoder::buildCommandBody(const Command &command)
{
    // The routing address counts only when routing is on; otherwise an out-of-range value there is
    // ignored.
    if (!isByte(command.dst) || !isByte(command.src) || !isByte(command.cmd) ||
        (command.routing && !isByte(command.adr)))
        return std::nullopt;
    QByteArray body;
    // Six covers the longest header: start, DST, SRC, routing tag, routing address and command.
    body.reserve(6 + command.data.size());
    body.append(char(kelvo::StartCommand));
    body.append(char(command.dst));
    body.append(char(command.src));
    if (command.routing) {
        body.append(char(kelvo::RoutingTag));
        body.append(char(command.adr));
    }
    body.append(char(command.cmd));
    body.append(command.data);
    return body;
}

void KelvoEncoder::appendStuffed(QByteArray &wire, quint8 b)
{
    if (kelvo::needsStuffing(b)) {
        wire.append(char(kelvo::Shift));
        wire.append(char(kelvo::escapeIndex(b)));
    } else {
        wire.append(char(b));
    }
}

bool KelvoEncoder::appendEncoded(QByteArray &wire, QByteArrayView body, const Options &options)
{
    if (body.isEmpty())
        return false;
    if (!options.stuffAddresses) {
        for (qsizetype i = 1; i < qMin<qsizetype>(3, body.size()); ++i) {
            if (kelvo::needsStuffing(quint8(body[i])))
                return false;
        }
    }
    // Worst case every inside byte doubles.
    wire.reserve(wire.size() + 2 * body.size() + 8);
    if (options.leadingDummies) {
        wire.append(char(kelvo::Dummy));
        wire.append(char(kelvo::Dummy));
    }
    quint16 crc = 0;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const quint8 b = quint8(body[i]);
        crc = KelvoCrc::update(crc, b);
        // The start byte has to stay raw, since a stuffed one would not open a frame. Indexes 1
        // and 2 are DST and SRC.
        const bool raw = i == 0 || (!options.stuffAddresses && i <= 2);
        if (raw)
            wire.append(char(b));
        else
            appendStuffed(wire, b);
    }
    // Low byte first, which is what brings the receiver's CRC to 0: 0x0A18 goes out as 18 0A.
    // These bytes are stuffed whatever stuffAddresses says, as a CRC byte can equal a stop or
    // start byte.
    appendStuffed(wire, quint8(crc & 0xFF));
    appendStuffed(wire, quint8(crc >> 8));
    wire.append(char(kelvo::Stop));
    return true;
}

QByteArray KelvoEncoder::encodeBody(QByteArrayView body, const Options &options)
{
    QByteArray wire;
    // The result can be dropped because a refused body leaves wire empty.
    appendEncoded(wire, body, options);
    return wire;
}

std::optional<QByteArray> KelvoEncoder::encodeCommand(const Command &command,
                                                      const Options &options)
{
    const std::optional<QByteArray> body = buildCommandBody(command);
    if (!body)
        return std::nullopt;
    QByteArray wire;
    if (!appendEncoded(wire, *body, options))
        return std::nullopt;
    return wire;
}
