#pragma once

#include "ConnectionType.h"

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
//   use now (ConnectionType); closedByPeer that the remote side or the
//   network ended the connection.
// - What sets the transports apart is in their Traits, not in type checks.
// - lineError carries the serial control's error event numbers (1001 ..
//   1011) for the bus control's errorDetected.
// - A receive event takes at most ReceiveSliceBytes; a transport with more
//   waiting posts itself another event, so a burst never holds the event
//   loop for long.
// - The bus control bounds its own work per receive event (by time) and
//   decodes the rest in later events; meanwhile, unless one of its handlers
//   waits for a reply, it holds the link's input (setInputHeld): a held link
//   reads nothing more, and what arrives waits where the transport keeps it
//   (the system's socket buffers, the serial port, the radio). Released, a
//   link with input waiting reads it in an event of its own.
// - Flow control (the server bridge): bytesToWrite is what the transport
//   still holds to send, backlogShrunk says some of it went out. A transport
//   that can hold back its input (TCP: the peer's sends then block) stops
//   reading while setReceivingPaused(true); received bytes wait in the
//   operating system until it is released.
class KelvoLink : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // What the send path and the bridge need to know of a transport.
    struct Traits
    {
        // While closed, written bytes come back as received (a closed
        // serial port, nothing open).
        bool loopsBackWhileClosed = false;
        // Bytes go out only while the main window's connectionOpen is set
        // (network and radio links: the connection flows own them).
        bool needsConnectionOpen = false;
        // No receive event: the bus control's TimerUSB polls it.
        bool polled = false;
        // Reports array writes with bytesSent (UDP does not).
        bool reportsArrayWrites = true;
    };
    static constexpr Traits traitsOf(ConnectionType type)
    {
        // loops back, needs connectionOpen, polled, reports array writes
        constexpr Traits table[ConnectionTypeCount] = {
            {true, false, false, false}, // loopback
            {true, false, false, true},  // serial port
            {false, true, false, true},  // TCP client
            {false, true, false, false}, // UDP
            {false, true, true, true},   // USB radio
        };
        return table[connectionTypeFrom(type)];
    }

    // The transport type this link stands for (see above).
    virtual ConnectionType connectionType() const = 0;
    virtual Traits traits() const { return traitsOf(connectionType()); }

    virtual bool open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    virtual void writeByte(quint8 b) = 0;
    virtual void writeBytes(QByteArrayView bytes) = 0;

    // Most a receive event hands on at once.
    static constexpr qint64 ReceiveSliceBytes = 16 * 1024;

    // The bytes written but not yet sent (0: the transport writes through).
    virtual qint64 bytesToWrite() const { return 0; }
    // Whether setReceivingPaused holds the input back.
    virtual bool canPauseReceiving() const { return false; }
    virtual void setReceivingPaused(bool paused) { Q_UNUSED(paused); }

    // A transport without a receive event of its own (the USB radio) reads
    // what is waiting here; the bus control's TimerUSB calls it.
    virtual void poll() {}

    // The bus control's hold on the input (see above).
    virtual void setInputHeld(bool held);
    bool inputHeld() const { return m_inputHeld; }

signals:
    void bytesReceived(const QByteArray &bytes);
    void byteSent(quint8 b);
    void bytesSent(const QByteArray &bytes);
    void connectionTypeChanged(int connectionType); // a ConnectionType
    void closedByPeer();
    void lineError(int errnum);
    // Some of bytesToWrite went out.
    void backlogShrunk();

protected:
    // The hold ended: a link whose input waits posts itself a read. A link
    // that is polled (the USB radio) finds it at its next poll.
    virtual void inputReleased() {}

private:
    bool m_inputHeld = false;
};
