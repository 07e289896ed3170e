#pragma once

#include "SimReply.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

namespace kelvosim {

struct DeviceConfig;

// The frames a device sends, in the layouts a receiver reads, built with the
// bus codec. Bodies are unstuffed, start byte first, without CRC and stop
// byte; `wire` turns a body into the bytes on the line.
class ReplyFrames
{
public:
    // FB DST SRC CMD ERR data; FD DST SRC CMD data for a reply sent as a
    // command frame.
    static QByteArray plainBody(quint8 dst, quint8 src, const SimReply &reply);
    // FB DST ROUTER 32 RERR ADR CMD ERR data: the reply of the device `adr`
    // behind a router, with the router's own error byte.
    static QByteArray routedBody(quint8 dst, quint8 router, quint8 routingError, quint8 adr,
                                 const SimReply &reply);
    // FB DST SRC 37 ERR N CMD ERR data: a numbered message. The element's
    // error byte is the one a master reads as the message's error (the
    // element's byte stands where a plain frame has its ERR), so it carries
    // the message's error as well.
    static QByteArray numberedBody(quint8 dst, quint8 src, quint8 number, const SimReply &reply);

    // The wire bytes of a body, without dummy bytes. With `corruptCrc` the
    // CRC's low byte is inverted, so a receiver's check fails.
    static QByteArray wire(QByteArrayView body, bool corruptCrc = false);
    // The frame as a decoder hands it over: body, CRC (as sent), stop byte.
    static QByteArray unstuffed(QByteArrayView body, bool corruptCrc = false);

    // The data of a version reply: serial number and device type least
    // significant byte first, firmware minor and major, hardware minor and
    // major, then the model text when there is one.
    static QByteArray versionData(const DeviceConfig &device);

    // A serial number whose own bytes need stuffing (0xFD and 0xFB, least
    // significant first) and for which the version reply of `device` to
    // `master` has a CRC byte that needs stuffing too.
    static quint32 escapingSerial(const DeviceConfig &device, quint8 master);

private:
    static quint16 crcOf(QByteArrayView body, bool corrupt);
};

} // namespace kelvosim
