/*
 * Carries out device commands over the wrapped chain: a frame is started, filled and ended, the
 * base class checks the reply, and the data left in it are read here. IdentifyRetry fills the
 * identity and adopts the address that answered; ChangeAddress sends that serial number and device
 * type, so the identity must be set before it is called. ConnectBootLoader builds on both the hold
 * command and IdentifyRetry, repeating them until a device is identified, the time is up or the
 * link is cancelled.
 */
#include "CBusNode.h"

#include "CBusLink.h"
#include "CommPortApi.h"

#include <chrono>
#include <thread>

namespace {

constexpr quint8 ResetCommand = 1;
constexpr quint8 AddressCommand = 4;
constexpr quint8 ConfigCommand = 9;
constexpr quint8 BaudCommand = 10;
constexpr quint8 BaudSubCommand = 3;
constexpr quint32 BaudUnit = 9600;
constexpr quint32 BaudReplyMs = 150;
constexpr quint32 AddressReplyMs = 500;
constexpr quint32 InfoReplyMs = 500;
constexpr int HoldPeriodMs = 20;
constexpr quint32 DirectHoldAckMs = 50;
constexpr quint32 RoutedFirstHoldAckMs = 900;
constexpr quint32 RoutedHoldAckMs = 300;
constexpr int MaxBusyPeriods = 5;
constexpr quint32 DrainReplyMs = 300;

} // namespace

bool CBusNode::SendWordCommand(quint16 word)
{
    CommPortApi *port = GetPort();
    if (!port || !port->IsConnected())
        return false;
    // The connection test stays ahead of this call, so that each suspend is followed by the resume
    // below.
    port->SuspendUsbReceive();
    StartCommand(ResetCommand);
    // A plain reset (word 0) goes out as the bare command byte.
    if (word)
        PutWord(word);
    EndFrame();
    port->ResumeUsbAfterReset();
    return true;
}

bool CBusNode::Reset(quint32 ms)
{
    SendWordCommand(ResetWord);
    const bool ok = Succeeded(ms);
    // For a group address the answer is true whatever the wait brought.
    return ok || (m_address & 0x0F) == 0;
}

int CBusNode::Identify(quint32 ms, quint8 sub)
{
    StartCommand(CBusLink::IdentifyCommand);
    if (sub)
        PutByte(sub);
    EndFrame();
    return Succeeded(ms) ? Remaining() : 0;
}

int CBusNode::IdentifyRetry(quint32 ms, int tries, quint8 sub)
{
    m_kind = Unknown;
    while (tries > 0 && !IsCancelled()) {
        if (Identify(ms, sub)) {
            // The fields take 12 bytes in this order; one that no longer fits in a short reply
            // reads as 0.
            m_serialNumber = ReadU32();
            m_deviceType = ReadU16();
            m_applicationVersion = ReadU16();
            m_secondVersion = ReadU16();
            m_updaterVersion = ReadU16();
            // WaitResult answers 0 for both boot-loader statuses too, so only m_lastResult still
            // tells them from a running application.
            m_kind = m_lastResult == BootLoader ? BootLoaderRuns
                     : m_lastResult == CBusNodeBase::BootLoaderNoApplication
                         ? Kind::BootLoaderNoApplication
                         : Application;
            // A node with address 0 accepts any responder and gets its real address here.
            m_address = m_responder;
        }
        --tries;
        if (m_kind != Unknown)
            break;
    }
    return m_kind;
}

int CBusNode::ConnectBootLoader(quint32 ms)
{
    // When the link is not the directly wrapped object, another node lies between, and
    // acknowledgements are given more time.
    const bool routed = GetLink() != m_wrapped;
    CBusLink *link = GetLink();
    const BusClock &clock = link ? link->clock() : BusClock::system();
    const auto nowMs = [&clock] { return clock.nowMs(); };
    const quint64 deadline = nowMs() + ms;
    // Counted over all rounds, so the long first wait of 900 ms is granted once.
    int holds = 0;
    for (;;) {
        FlushInput();
        int busyPeriods = 0;
        while (!IsCancelled()) {
            const quint64 periodEnd = nowMs() + HoldPeriodMs;
            HoldInBootLoader();
            ++holds;
            WaitSent();
            if (m_address) {
                const quint32 wait = !routed      ? DirectHoldAckMs
                                     : holds == 1 ? RoutedFirstHoldAckMs
                                                  : RoutedHoldAckMs;
                if (Succeeded(wait))
                    break;
            } else {
                const quint64 now = nowMs();
                if (periodEnd > now) {
                    if (CommPortApi *port = GetPort())
                        port->Sleep(quint32(periodEnd - now));
                    else
                        std::this_thread::sleep_for(clock.realSpan(periodEnd - now));
                }
                // Without an address any traffic counts: a device that
                // answers keeps the bus busy.
                busyPeriods = ReadRawByte() < 0 ? 0 : busyPeriods + 1;
                // The sixth period in a row that yields a byte ends the holding; one silent period
                // starts the count again.
                if (busyPeriods > MaxBusyPeriods)
                    break;
            }
            // This leaves only the inner loop. The drain and an identify attempt still follow, so
            // the call can run past its deadline.
            if (nowMs() >= deadline)
                break;
        }
        // Late hold acknowledgements are read away until a wait brings no frame; otherwise
        // Identify would check one of them instead of its own reply.
        while (m_wrapped->WaitReply(DrainReplyMs) == 0) {}
        const int kind = IdentifyRetry(500, 1, 0);
        if (kind != Unknown)
            return kind;
        if (IsCancelled() || nowMs() >= deadline)
            return Unknown;
    }
}

quint8 CBusNode::ChangeAddress(quint8 newAddress)
{
    StartCommand(AddressCommand);
    PutDword(m_serialNumber);
    PutWord(m_deviceType);
    PutByte(newAddress);
    EndFrame();
    const int r = WaitResult(AddressReplyMs);
    // The answer comes from the new address, which the node counts as 4.
    if (r != 0 && r != OtherAddress)
        return 0;
    // When node 0x12 moves to 0x15, the reply from 0x15 gives OtherAddress, and this comparison
    // confirms the move. On failure the node keeps its old address.
    if (m_responder != newAddress)
        return 0;
    m_address = newAddress;
    return newAddress;
}

bool CBusNode::IsSupportedBaudRate(quint32 baud)
{
    switch (baud) {
    case 9600:
    case 19200:
    case 38400:
    case 57600:
    case 115200:
    case 230400:
    case 460800:
    case 921600:
        return true;
    default:
        return false;
    }
}

bool CBusNode::sendBaudCommand(quint32 baud)
{
    StartCommand(BaudCommand);
    PutByte(BaudSubCommand);
    // The rate travels as a multiple of 9600: 115200 as 12, and the highest, 921600, as 96, which
    // still fits the byte.
    PutByte(quint8(baud / BaudUnit));
    return EndFrame();
}

bool CBusNode::ChangeBaudRate(quint32 baud)
{
    if (!IsSupportedBaudRate(baud))
        return false;
    const quint32 old = GetBaudRate();
    sendBaudCommand(baud);
    const int r = WaitResult(BaudReplyMs);
    // No answer goes on: the device may already listen at the new rate.
    if (r != 0 && r != NoReply)
        return false;
    if (!SetBaudRate(baud, 'N', 8, 1))
        return false;
    // The command is repeated at the new rate to confirm that the device follows. After two
    // failures the port returns to the old rate; a group address counts as done after the first
    // send.
    for (int i = 0; i < 2; ++i) {
        sendBaudCommand(baud);
        if (WaitIfAddressed(BaudReplyMs))
            return true;
    }
    SetBaudRate(old, 'N', 8, 1);
    return false;
}

CBusNode &CBusNode::InnermostNode()
{
    CBusNode *node = this;
    while (auto *inner = dynamic_cast<CBusNode *>(node->Wrapped()))
        node = inner;
    return *node;
}

quint32 CBusNode::ReadInfo(bool second)
{
    auto ask = [&](quint8 operation) {
        StartCommand(ConfigCommand);
        PutByte(0x00);
        PutByte(operation);
        if (second)
            PutWord(1);
        EndFrame();
        return WaitResult(InfoReplyMs);
    };
    int r = ask(0x40);
    // Only UnknownCommand leads to the second operation; any other failure ends the query with 0.
    if (r == UnknownCommand)
        r = ask(0x41);
    if (r != 0 || Remaining() < 1 || ReadU8() != 0)
        return 0;
    // The position now stands behind this value, where ReadInfoIds goes on reading.
    return ReadU32();
}

quint32 CBusNode::ReadInfoIds(quint32 *out1, quint32 *out2, quint32 *out3)
{
    const quint32 first = ReadInfo(false);
    quint32 a = 0, b = 0, c = 0;
    // The order of the tests matters: Remaining() describes the second reply only after
    // ReadInfo(true) has run. Twelve bytes are needed for the three values, else all three stay 0.
    if (first != 0 && ReadInfo(true) == first && Remaining() > 11) {
        a = ReadU32();
        b = ReadU32();
        c = ReadU32();
    }
    if (out1)
        *out1 = a;
    if (out2)
        *out2 = b;
    if (out3)
        *out3 = c;
    return first;
}
