#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>

// One transport under a bus control: loopback, serial port, TCP client, UDP,
// USB radio. The bus control writes frames through it and takes what it
// receives; everything the transport has to report comes back as signals,
// emitted synchronously from inside the operation that found it (so a bus
// control's events keep the order in which things happened).
//
// Contract:
// - writeByte / writeBytes hand bytes to the transport at once. A transport
//   reports a completed write with byteSent / bytesSent where its design says
//   so (not every transport reports array writes: UDP does not). A failed
//   write is the transport's to report; the frame is lost, never retried.
// - Received bytes come as bytesReceived, in arrival order, in any chunking.
//   A serial link whose port is closed hands what is written straight back as
//   bytesReceived (the loopback of a closed port) and reports nothing sent.
// - connectionTypeChanged tells the bus control which transport type is in
//   use now (0 loopback, 1 serial, 2 TCP, 3 UDP, 4 USB); closedByPeer that
//   the remote side or the network ended the connection.
// - lineError carries the serial control's error event numbers (1001 ..
//   1011) for the bus control's errorDetected.
class KelvoLink : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The transport type this link stands for (see above).
    virtual int connectionType() const = 0;

    virtual bool open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    virtual void writeByte(quint8 b) = 0;
    virtual void writeBytes(QByteArrayView bytes) = 0;

    // A transport without a receive event of its own (the USB radio) reads
    // what is waiting here; the bus control's TimerUSB calls it.
    virtual void poll() {}

signals:
    void bytesReceived(const QByteArray &bytes);
    void byteSent(quint8 b);
    void bytesSent(const QByteArray &bytes);
    void connectionTypeChanged(int connectionType);
    void closedByPeer();
    void lineError(int errnum);
};
