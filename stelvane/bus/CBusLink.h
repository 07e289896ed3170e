#pragma once

#include "BusAddressing.h"
#include "BusClock.h"
#include "CBusInterface.h"

#include "KelvoDecoder.h"

#include <QByteArray>

#include <atomic>

class CommPortApi;

// The bottom of every bus chain: collects a frame's unstuffed body (start
// byte, addresses, command, data) in a bounded buffer, has the shared
// encoder put it on the wire the configuration program's way (two 0xFF,
// start byte and addresses raw, the rest and the CRC stuffed, 0xFE) and hands
// each finished frame to the port in one write; runs received bytes through the codec's decoder
// with the program's receive rules and keeps the last frame for its reader.
class CBusLink : public CBusInterface
{
public:
    // The frame buffers. A received frame of more unstuffed bytes (start byte
    // through CRC) is dropped whole and counted: keeping the first 512 bytes
    // would hand on a frame that the device never sent.
    static constexpr int BufferBytes = 512;
    // The longest frame on the wire: it holds the longest frame the program
    // sends with every byte stuffed (a full area write of 253 bytes takes up
    // to 519); a frame that does not fit is refused whole, never cut.
    static constexpr int TransmitBytes = 1024;
    static constexpr quint32 WaitSliceMs = 200;
    // The command byte that asks a device who it is (the probe and a node's
    // identify both send it).
    static constexpr quint8 IdentifyCommand = 2;
    enum WaitCode { Received = 0, TimedOut = 1, Cancelled = 7 };

    explicit CBusLink(CommPortApi *port = nullptr, BusAddressing *addressing = nullptr,
                      BusClock *clock = nullptr);

    void SetPort(CommPortApi *port) { m_port = port; }

    // 0 takes the program-wide default; 0xF8, 0xFB, 0xFD, 0xFE become 0.
    // Returns the stored value when its low nibble is not 0, else 0.
    quint8 SetOwnAddress(quint8 address);
    quint8 GetOwnAddress(quint8 address) const;
    BusAddressing &addressing() { return *m_addressing; }
    // The clock of the link's waits (the port's sleeps run on the port's).
    BusClock &clock() const { return *m_clock; }

    // Set from any thread to end a running WaitReply with 7.
    void SetCancel(bool on) { m_cancel.store(on); }
    bool IsCancelled() const { return m_cancel.load(); }

    // Any bus traffic from `destination` within `ms` after a probe, counted
    // over up to `tries` probes until `needed` answers came.
    bool ProbeActivity(quint8 destination, quint32 ms, int needed, int tries);

    // One received byte through the receiver; the frame length (without
    // CRC) when a frame completed, else 0. Once a frame is complete, bytes
    // are ignored until ResetReceiver.
    int ReceiveByte(quint8 b);
    void ResetReceiver();
    quint8 LastStartByte() const { return m_lastStart; }
    quint8 LastDestination() const { return m_lastDestination; }
    // The frame as the reader sees it: start, destination, source, command,
    // data.
    QByteArray ReceivedFrame() const { return m_rx.left(m_rxLength); }
    const KelvoDecoder::Counters &ReceiveCounters() const { return m_decoder.counters(); }
    // Frames EndFrame refused because they did not fit the buffer.
    int RefusedFrames() const { return m_refusedFrames; }
    // The unstuffed body of the frame being built: start byte, destination,
    // source, then what was put.
    const QByteArray &FrameBody() const { return m_body; }

    // CBusInterface
    void BeginCommand() override {}
    void BeginMessage() override {}
    CBusLink *GetLink() override { return this; }
    CommPortApi *GetPort() override { return m_port; }
    void BeginCommandFrame(quint8 destination, quint8 source) override;
    void BeginMessageFrame(quint8 destination, quint8 source) override;
    int WaitReply(quint32 ms) override;
    bool EndFrame() override;
    void PutByte(quint8 b) override;
    bool WaitSent() override;
    void FlushInput() override;
    int ReadRawByte() override;
    bool SetBaudRate(quint32 baud, char parity, int dataBits, int stopBits) override;
    bool IsSerial() override;
    quint32 GetBaudRate() override;
    QString GetPortName() override;
    QString GetAddressText() override { return GetPortName(); }
    bool IsRunning() override;
    int ReceiveReply(quint32) override { return TimedOut; }
    int Remaining() override { return m_rxLength > m_readPos ? m_rxLength - m_readPos : 0; }
    int SetReadPos(int position) override;
    quint8 ReadU8() override;
    quint16 ReadU16() override;
    quint32 ReadU32() override;
    int ReadBytes(quint8 *target, int count) override;
    void Skip(int count) override;
    std::optional<QByteArray> TakeRest(int minimum) override;

private:
    void BeginFrame(quint8 start);
    void BeginFrameAddr(quint8 start, quint8 destination, quint8 source);
    void Append(quint8 b);

    CommPortApi *m_port = nullptr;
    BusAddressing m_ownAddressing;
    BusAddressing *m_addressing;
    BusClock *m_clock;
    KelvoDecoder m_decoder;
    QByteArray m_rx;
    int m_rxLength = 0;
    int m_readPos = 0;
    bool m_frameComplete = false;
    QByteArray m_body;
    QByteArray m_wire;
    bool m_txOverflow = false;
    int m_refusedFrames = 0;
    quint8 m_ownAddress = 0;
    quint8 m_lastStart = 0;
    quint8 m_lastDestination = 0;
    std::atomic<bool> m_cancel{false};
};
