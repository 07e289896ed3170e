/*
 * Builds the bytes of simulated replies in two stages. A body function lays out the header, an
 * optional routing or number block and the reply; then wire() adds CRC, stuffing and stop byte for
 * sending, while unstuffed() gives the same frame without stuffing. Both take the CRC from
 * crcOf(), so a deliberately wrong one is the same in both forms.
 */
#include "ReplyFrames.h"

#include "KelvoBytes.h"
#include "KelvoCrc.h"
#include "KelvoEncoder.h"
#include "SimConfig.h"

namespace kelvosim {

namespace {

QByteArray head(quint8 dst, quint8 src)
{
    QByteArray body;
    body.append(char(kelvo::StartMessage));
    body.append(char(dst));
    body.append(char(src));
    return body;
}

// The common tail of message bodies: command code, error byte, data.
void appendReply(QByteArray &body, const SimReply &reply)
{
    body.append(char(reply.cmd));
    body.append(char(reply.err));
    body.append(reply.data);
}

} // namespace

QByteArray ReplyFrames::plainBody(quint8 dst, quint8 src, const SimReply &reply)
{
    QByteArray body = head(dst, src);
    // A command frame has its own start byte, written over the one from head(), and carries no
    // error byte.
    if (reply.asCommand) {
        body[0] = char(kelvo::StartCommand);
        body.append(char(reply.cmd));
        body.append(reply.data);
        return body;
    }
    appendReply(body, reply);
    return body;
}

// The router stands in the header as the sender; the address of the answering device follows in
// the routing block.
QByteArray ReplyFrames::routedBody(quint8 dst, quint8 router, quint8 routingError, quint8 adr,
                                   const SimReply &reply)
{
    QByteArray body = head(dst, router);
    body.append(char(kelvo::RoutingTag));
    body.append(char(routingError));
    body.append(char(adr));
    appendReply(body, reply);
    return body;
}

// The error byte goes in twice, once in the number block and once in the reply itself.
QByteArray ReplyFrames::numberedBody(quint8 dst, quint8 src, quint8 number, const SimReply &reply)
{
    QByteArray body = head(dst, src);
    body.append(char(kelvo::MessageNumberTag));
    body.append(char(reply.err));
    body.append(char(number));
    appendReply(body, reply);
    return body;
}

quint16 ReplyFrames::crcOf(QByteArrayView body, bool corrupt)
{
    const quint16 crc = KelvoCrc::compute(body);
    // Inverts the low byte only: 0x1234 becomes 0x12CB. With every low bit flipped, the result can
    // never equal the right CRC.
    return corrupt ? quint16(crc ^ 0x00FF) : crc;
}

QByteArray ReplyFrames::wire(QByteArrayView body, bool corruptCrc)
{
    KelvoEncoder::Options options;
    options.leadingDummies = false;
    if (!corruptCrc)
        return KelvoEncoder::encodeBody(body, options);
    // The codec always writes the right CRC; a wrong one is stuffed the same
    // way by hand.
    QByteArray out;
    if (body.isEmpty())
        return out;
    // Start and stop bytes go out unstuffed, since they mark the frame's ends; everything between
    // them, the CRC included, is stuffed. The CRC is computed over the body before stuffing and
    // sent low byte first.
    out.append(body[0]);
    for (qsizetype i = 1; i < body.size(); ++i)
        KelvoEncoder::appendStuffed(out, quint8(body[i]));
    const quint16 crc = crcOf(body, true);
    KelvoEncoder::appendStuffed(out, quint8(crc & 0xFF));
    KelvoEncoder::appendStuffed(out, quint8(crc >> 8));
    out.append(char(kelvo::Stop));
    return out;
}

// Expects the same body and corruptCrc as the matching wire() call, otherwise the two forms
// describe different frames.
QByteArray ReplyFrames::unstuffed(QByteArrayView body, bool corruptCrc)
{
    QByteArray out = body.toByteArray();
    const quint16 crc = crcOf(body, corruptCrc);
    out.append(char(crc & 0xFF));
    out.append(char(crc >> 8));
    out.append(char(kelvo::Stop));
    return out;
}

QByteArray ReplyFrames::versionData(const DeviceConfig &device)
{
    QByteArray data;
    // Low byte first: serial number 0x01020304 goes out as 04 03 02 01. The device type below
    // follows the same order, and each version puts minor before major.
    for (int i = 0; i < 4; ++i)
        data.append(char((device.serialNumber >> (8 * i)) & 0xFF));
    data.append(char(device.deviceType & 0xFF));
    data.append(char(device.deviceType >> 8));
    data.append(char(device.firmwareMinor));
    data.append(char(device.firmwareMajor));
    data.append(char(device.hardwareMinor));
    data.append(char(device.hardwareMajor));
    // The text is cut or padded with spaces to exactly 8 bytes, so the data is 10 bytes long
    // without it and 18 with it.
    if (!device.modelText.isEmpty())
        data.append(device.modelText.left(8).leftJustified(8, ' '));
    return data;
}

quint32 ReplyFrames::escapingSerial(const DeviceConfig &device, quint8 master)
{
    DeviceConfig probe = device;
    // About one CRC in thirty has a byte to stuff, so the search ends fast;
    // it is deterministic, so a device keeps the same serial number each run.
    for (quint32 upper = 0; upper <= 0xFFFF; ++upper) {
        // The low half is fixed, so the serial's first two bytes on the wire are FD and FB; only
        // the upper half varies, from 0x0000FBFD to 0x0001FBFD and so on.
        probe.serialNumber = (upper << 16) | 0xFBFD;
        SimReply reply;
        reply.cmd = 2;
        reply.data = versionData(probe);
        // The CRC also covers the addresses, so the serial found holds for a plain version reply
        // from this device to this master; another address or changed version data gives a
        // different CRC.
        const quint16 crc = crcOf(plainBody(master, device.address, reply), false);
        if (kelvo::needsStuffing(quint8(crc & 0xFF)) || kelvo::needsStuffing(quint8(crc >> 8)))
            return probe.serialNumber;
    }
    return 0xFEF8FBFD; // not reached: every byte of it needs stuffing anyway
}

} // namespace kelvosim
