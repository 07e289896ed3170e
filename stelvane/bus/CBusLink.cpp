/*
 * Turns bytes put one at a time into whole frames for the port, and bytes from the port back into
 * frames for a reader. Going out, a Begin call empties m_body, the Put calls fill it, and EndFrame
 * encodes it into m_wire and writes that. Coming in, WaitReply feeds port bytes through
 * ReceiveByte to the decoder until a frame for the program is complete, and the Read calls then
 * consume m_rx from m_readPos. Each direction has one buffer, so a new frame discards an unsent
 * body and a new WaitReply discards the previous reply.
 */
#include "CBusLink.h"

#include "CommPortApi.h"

#include "KelvoEncoder.h"
#include "KelvoWire.h"

#include <algorithm>
#include <thread>

namespace {

constexpr quint8 ProbeSource = 0xFF;

// Stelvane sends the addresses raw.
KelvoEncoder::Options transmitOptions()
{
    KelvoEncoder::Options o;
    o.leadingDummies = true;
    o.stuffAddresses = false;
    return o;
}

KelvoDecoder::Options receiveOptions()
{
    KelvoDecoder::Options o = KelvoDecoder::Options::stelvane();
    o.maxFrameBytes = CBusLink::BufferBytes;
    return o;
}

} // namespace

// Port, addressing and clock are borrowed and must outlive their use here. Without a given
// addressing the link's own one serves, so m_addressing and m_clock are never null, while m_port
// may be.
CBusLink::CBusLink(CommPortApi *port, BusAddressing *addressing, BusClock *clock)
    : m_port(port)
    , m_addressing(addressing ? addressing : &m_ownAddressing)
    , m_clock(clock ? clock : &BusClock::system())
    , m_decoder(receiveOptions())
{
    m_rx.reserve(BufferBytes);
    m_body.reserve(TransmitBytes);
    m_wire.reserve(2 * TransmitBytes + 8);
}

// A stored 0 makes GetOwnAddress look up the current default at each call. The answer can differ
// from what is stored: 0x10 is kept and used, but answered as 0 because its low nibble is 0.
quint8 CBusLink::SetOwnAddress(quint8 address)
{
    if (address == 0)
        address = m_addressing->defaultOwnAddress();
    if (kelvowire::needsStuffing(address))
        address = 0;
    m_ownAddress = address;
    return (address & 0x0F) ? address : 0;
}

quint8 CBusLink::GetOwnAddress(quint8 address) const
{
    if (address)
        return address;
    if (m_ownAddress)
        return m_ownAddress;
    return m_addressing->defaultOwnAddress();
}

void CBusLink::Append(quint8 b)
{
    // A body longer than the longest wire frame can never be sent: it is
    // refused whole at EndFrame, never cut.
    if (m_body.size() < TransmitBytes)
        m_body.append(char(b));
    else
        m_txOverflow = true;
}

void CBusLink::BeginFrame(quint8 start)
{
    m_body.truncate(0);
    m_txOverflow = false;
    Append(start);
}

void CBusLink::BeginFrameAddr(quint8 start, quint8 destination, quint8 source)
{
    BeginFrame(start);
    Append(destination);
    Append(source);
}

void CBusLink::BeginCommandFrame(quint8 destination, quint8 source)
{
    // Stepping comes before GetOwnAddress so that this very frame carries the new default. It has
    // no effect on the frame when `source` or m_ownAddress is set.
    if (m_addressing->addressStepping())
        m_addressing->stepDefaultOwnAddress();
    BeginFrameAddr(kelvowire::StartCommand, destination, GetOwnAddress(source));
}

void CBusLink::BeginMessageFrame(quint8 destination, quint8 source)
{
    BeginFrameAddr(kelvowire::StartMessage, destination, GetOwnAddress(source));
}

void CBusLink::PutByte(quint8 b)
{
    Append(b);
}

bool CBusLink::EndFrame()
{
    m_wire.truncate(0);
    // A body that fitted can still be refused here, because stuffing lengthens it. A missing port
    // also answers false but is not counted as a refused frame.
    if (m_txOverflow || !KelvoEncoder::appendEncoded(m_wire, m_body, transmitOptions()) ||
        m_wire.size() > TransmitBytes) {
        ++m_refusedFrames;
        return false;
    }
    return m_port &&
           m_port->Write(reinterpret_cast<const quint8 *>(m_wire.constData()), int(m_wire.size()));
}

int CBusLink::ReceiveByte(quint8 b)
{
    if (m_frameComplete)
        return 0;
    if (m_decoder.push(b) != KelvoDecoder::Step::Frame)
        return 0;
    const QByteArrayView frame = m_decoder.frame();
    // Start through data: the CRC bytes and the stop byte are not kept.
    m_rxLength = int(frame.size()) - 3;
    // The view is copied so that the frame does not depend on the decoder's storage. Ten decoded
    // bytes give a length of 7: start, two addresses, command and three data bytes.
    m_rx = frame.first(m_rxLength).toByteArray();
    m_readPos = 0;
    m_frameComplete = true;
    return m_rxLength;
}

void CBusLink::ResetReceiver()
{
    m_decoder.reset();
    m_rxLength = 0;
    m_readPos = 0;
    m_frameComplete = false;
}

int CBusLink::WaitReply(quint32 ms)
{
    const quint64 deadline = m_clock->nowMs() + ms;
    ResetReceiver();
    for (;;) {
        const quint64 now = m_clock->nowMs();
        // The comparison keeps the unsigned subtraction from wrapping once the deadline has
        // passed. A silent wait of 500 ms runs as slices of about 200, 200 and 100 ms, with
        // m_cancel looked at after each.
        const quint64 left = deadline > now ? deadline - now : 0;
        const bool data =
            m_port && m_port->WaitForData(quint32(std::min<quint64>(left, WaitSliceMs)));
        if (m_cancel.load())
            return Cancelled;
        if (data) {
            int b;
            // Reading stops at the first frame for the program; bytes behind it stay in the port
            // for the next WaitReply.
            while ((b = m_port->ReadByte()) >= 0) {
                if (!ReceiveByte(quint8(b)))
                    continue;
                m_lastStart = quint8(m_rx[0]);
                m_lastDestination = quint8(m_rx[1]);
                if (m_rxLength - 2 >= 2 && m_lastDestination == GetOwnAddress(0)) {
                    // Position 2 is the source byte, which CheckReply reads first as the
                    // responder.
                    m_readPos = 2;
                    return Received;
                }
                // A frame for another address must be cleared, since ReceiveByte ignores input
                // while m_frameComplete is set.
                ResetReceiver();
            }
        } else if (!m_port || !m_port->IsRunning()) {
            // A port that no longer runs brings nothing more; waiting out the
            // time would only spin.
            return TimedOut;
        }
        if (m_clock->nowMs() >= deadline)
            return TimedOut;
    }
}

bool CBusLink::ProbeActivity(quint8 destination, quint32 ms, int needed, int tries)
{
    tries = std::max(tries, needed);
    if (tries == 0)
        tries = needed = 1;
    // Gives up once the probes left cannot bring the answers still wanted: with `needed` 2 and
    // `tries` 3, two silent probes leave one try and end the loop.
    while (tries > 0 && tries >= needed) {
        --tries;
        // Old input has to go first, because a single byte of any kind counts as an answer below.
        FlushInput();
        BeginFrameAddr(kelvowire::StartCommand, destination, ProbeSource);
        PutByte(IdentifyCommand);
        EndFrame();
        if (m_port)
            m_port->WaitSendComplete(CommPortApi::NoLimit);
        if (m_port)
            m_port->Sleep(ms);
        if (m_port && m_port->ReadByte() >= 0) {
            if (needed <= 1) {
                FlushInput();
                return true;
            }
            --needed;
        }
    }
    return false;
}

bool CBusLink::WaitSent()
{
    return m_port && m_port->WaitSendComplete(CommPortApi::NoLimit);
}

void CBusLink::FlushInput()
{
    if (m_port)
        m_port->FlushInput();
}

int CBusLink::ReadRawByte()
{
    return m_port ? m_port->ReadByte() : -1;
}

bool CBusLink::SetBaudRate(quint32 baud, char parity, int dataBits, int stopBits)
{
    return m_port && m_port->SetBaudRate(baud, parity, dataBits, stopBits);
}

bool CBusLink::IsSerial()
{
    return m_port && m_port->IsSerial();
}

quint32 CBusLink::GetBaudRate()
{
    return m_port ? m_port->GetBaudRate() : 0;
}

QString CBusLink::GetPortName()
{
    return m_port ? m_port->GetPortName() : QString();
}

bool CBusLink::IsRunning()
{
    return m_port && m_port->IsRunning();
}

int CBusLink::SetReadPos(int position)
{
    // Positions count from the start byte, so 2 is the source and 4 the first data byte.
    m_readPos = std::clamp(position, 0, m_rxLength);
    return Remaining();
}

quint8 CBusLink::ReadU8()
{
    if (Remaining() < 1)
        return 0;
    return quint8(m_rx[m_readPos++]);
}

quint16 CBusLink::ReadU16()
{
    if (Remaining() < 2)
        return 0;
    // Low byte first: 0x34, 0x12 reads as 0x1234.
    const quint16 v = quint16(quint8(m_rx[m_readPos]) | (quint8(m_rx[m_readPos + 1]) << 8));
    m_readPos += 2;
    return v;
}

quint32 CBusLink::ReadU32()
{
    if (Remaining() < 4)
        return 0;
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | quint8(m_rx[m_readPos + i]);
    m_readPos += 4;
    return v;
}

int CBusLink::ReadBytes(quint8 *target, int count)
{
    const int n = std::clamp(count, 0, Remaining());
    std::copy_n(reinterpret_cast<const quint8 *>(m_rx.constData()) + m_readPos, n, target);
    m_readPos += n;
    return n;
}

void CBusLink::Skip(int count)
{
    m_readPos += std::clamp(count, 0, Remaining());
}

std::optional<QByteArray> CBusLink::TakeRest(int minimum)
{
    // With a minimum of 0, a frame read to its end gives an empty array, not nullopt.
    if (minimum < 0 || Remaining() < minimum)
        return std::nullopt;
    QByteArray rest = m_rx.mid(m_readPos, Remaining());
    m_readPos = m_rxLength;
    return rest;
}
