#pragma once

#include "KelvoRxFields.h"

#include <QByteArray>
#include <QByteArrayView>

// One received Kelvo frame taken apart: its layout, its receive fields, its
// data bytes and the unstuffed frame itself. A value: every frame a receiver
// finds gets its own, so a frame that arrives while an earlier one is still
// being handled cannot change what that handler reads.
//
// Layouts (byte k counted from 0 at the start byte, n bytes start..stop):
// - routed, when byte 3 is 0x32: DST SRC 32 ERR ADR CMD ERR2 data(n-11) CRC FE
// - tagged, when tagged decoding is on (numbered messages) and byte 3 is not
//   0x32: DST SRC, then optionally the element 37 ERR N (message number) and
//   the element 34 ERR x x x x, then CMD ERR2 data CRC FE; rxERR is byte 4,
//   replaced by each element's error byte
// - plain otherwise: DST SRC CMD ERR data(n-8) CRC FE
// A command frame (0xFD) of another master is read by the same rules; it has
// no error byte, so its byte 4 is taken as ERR and its data begin one byte
// later. Bytes beyond the frame read as 0; a data length below 0 is no data.
class KelvoFrame
{
public:
    enum class Layout { Plain, Routed, Tagged };

    // Takes apart an unstuffed frame, start byte through stop byte, as a
    // KelvoDecoder hands it over (it is not checked again).
    static KelvoFrame decode(QByteArrayView frame, bool taggedDecoding);

    Layout layout = Layout::Plain;
    KelvoRxFields fields;
    // The data bytes (msgBufferRx).
    QByteArray data;
    // The unstuffed frame, start byte through stop byte (receiveBuffer).
    QByteArray raw;

    // The frame began with 0xFD: a command of a bus master, not a reply.
    bool isCommand() const;
    // Byte k of the raw frame, 0 beyond its end.
    int byteAt(qsizetype k) const;
};
