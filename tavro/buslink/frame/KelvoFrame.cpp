/*
 * Splits an unstuffed frame into fields and data by position. The frame is copied first and all
 * fields are read through byteAt, so a short frame yields zeros instead of reads past its end. The
 * routing tag is tested before the tagged option and therefore wins over it.
 */
#include "KelvoFrame.h"

#include "KelvoBytes.h"

bool KelvoFrame::isCommand() const
{
    return !raw.isEmpty() && quint8(raw[0]) == kelvo::StartCommand;
}

int KelvoFrame::byteAt(qsizetype k) const
{
    // The cast keeps bytes from 0x80 up positive where char is signed.
    return k >= 0 && k < raw.size() ? quint8(raw[k]) : 0;
}

KelvoFrame KelvoFrame::decode(QByteArrayView frame, bool taggedDecoding)
{
    KelvoFrame f;
    f.raw = frame.toByteArray();
    const qsizetype n = f.raw.size();
    KelvoRxFields &r = f.fields;
    auto bytes = [&](qsizetype from, qsizetype count) {
        // The guard matters because mid takes a count of -1 as "to the end", which would return
        // CRC and stop byte as data.
        return count > 0 ? f.raw.mid(from, count) : QByteArray();
    };

    r.rxDST = f.byteAt(1);
    r.rxSRC = f.byteAt(2);
    r.rxMSG = f.byteAt(3);

    if (f.byteAt(3) == kelvo::RoutingTag) {
        f.layout = Layout::Routed;
        r.RxRouting = true;
        r.rxERR = f.byteAt(4);
        r.rxADR = f.byteAt(5);
        r.rxCMD = f.byteAt(6);
        r.rxERR2 = f.byteAt(7);
        // Eight bytes precede the data and three follow it (two CRC bytes and the stop byte), so a
        // 12-byte frame has one data byte.
        f.data = bytes(8, n - 11);
        return f;
    }

    if (taggedDecoding) {
        f.layout = Layout::Tagged;
        // Each element announced must fit; one that does not leaves the fields
        // taken so far and no data.
        qsizetype available = n - 8;
        if (available < 0)
            return f;
        r.startIsCommand = f.byteAt(0) == kelvo::StartCommand;
        r.rxERR = f.byteAt(4);
        qsizetype i = 3;
        if (f.byteAt(i) == kelvo::MessageNumberTag) {
            available -= 3;
            if (available < 0)
                return f;
            r.hasMessageNumber = true;
            r.messageNumber = f.byteAt(i + 2);
            i += 3;
        }
        if (f.byteAt(i) == kelvo::FourTag) {
            available -= 6;
            if (available < 0)
                return f;
            // Replaces the error taken from byte 4, so with both elements present this one's error
            // is kept.
            r.rxERR = f.byteAt(i + 1);
            i += 6;
        }
        r.rxCMD = f.byteAt(i);
        r.rxERR2 = f.byteAt(i + 1);
        f.data = bytes(i + 2, available);
        return f;
    }

    f.layout = Layout::Plain;
    // No separate device address exists here, so the sender serves as one, and both error fields
    // get the same byte.
    r.rxADR = f.byteAt(2);
    r.rxCMD = f.byteAt(3);
    r.rxERR = f.byteAt(4);
    r.rxERR2 = f.byteAt(4);
    f.data = bytes(5, n - 8);
    return f;
}
