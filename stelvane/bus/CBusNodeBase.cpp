/*
 * Addresses frames to one device and judges its replies. StartCommand opens a frame through the
 * wrapped object and records the command; after EndFrame, WaitResult calls ReceiveReply, whose
 * CheckReply reads responder, command and status, and then compares the echoed command with the
 * recorded one. What follows the status stays unread for the caller. m_lastResult keeps the
 * detailed outcome even where WaitResult reports plain success.
 */
#include "CBusNodeBase.h"

#include "CBusLink.h"
#include "KelvoWire.h"

namespace {

// A status below this is a change counter and means acceptance; from here on it is a result code.
constexpr quint8 FirstStatusCode = 0x20;

} // namespace

CBusNodeBase::CBusNodeBase(CBusInterface *wrapped, quint8 address, quint8 ownAddress)
    : CBusForwarder(wrapped)
{
    SetAddress(address);
    if (ownAddress && wrapped)
        if (CBusLink *link = wrapped->GetLink())
            link->SetOwnAddress(ownAddress);
}

// The copy shares the wrapped object but starts without a command or result of its own, so
// LastResult answers NoReply.
CBusNodeBase::CBusNodeBase(const CBusNodeBase &other)
    : CBusForwarder(other.m_wrapped)
    , m_replyTimeout(other.m_replyTimeout)
    , m_address(other.m_address)
    , m_responder(other.m_responder)
    , m_changeCounter(other.m_changeCounter)
{}

quint8 CBusNodeBase::SetAddress(quint8 address)
{
    if (kelvowire::needsStuffing(address))
        address = 0;
    m_address = address;
    return (address & 0x0F) ? address : 0;
}

// Each node puts its address in front: 0x12 behind 0x0A on a port named COM3 gives "12@0A@COM3".
QString CBusNodeBase::GetAddressText()
{
    return QStringLiteral("%1@").arg(m_address, 2, 16, QLatin1Char('0')).toUpper() +
           m_wrapped->GetAddressText();
}

void CBusNodeBase::BeginCommand()
{
    m_wrapped->BeginCommandFrame(m_address, 0);
    // Forgets the earlier command, so that its echo cannot match a reply to this frame.
    m_lastCommand = 0;
}

void CBusNodeBase::BeginMessage()
{
    m_wrapped->BeginMessageFrame(m_address, 0);
}

void CBusNodeBase::PutCommand(quint8 command)
{
    m_lastCommand = command;
    // PutByte, not PutCommand, keeps a wrapped node from recording this command as its own.
    m_wrapped->PutByte(command);
}

void CBusNodeBase::StartCommand(quint8 command)
{
    BeginCommand();
    if (command)
        PutCommand(command);
}

void CBusNodeBase::StartMessage(quint8 command)
{
    BeginMessage();
    if (command)
        PutCommand(command);
}

bool CBusNodeBase::SendCommand(const quint8 *bytes, int count)
{
    if (count < 1)
        return false;
    StartCommand(bytes[0]);
    PutBytes(bytes + 1, count - 1);
    return EndFrame();
}

bool CBusNodeBase::SendMessage(const quint8 *bytes, int count)
{
    if (count < 1)
        return false;
    StartMessage(bytes[0]);
    PutBytes(bytes + 1, count - 1);
    return EndFrame();
}

bool CBusNodeBase::IsCancelled()
{
    CBusLink *link = GetLink();
    return link && link->IsCancelled();
}

int CBusNodeBase::CheckReply(quint32 ms)
{
    // The reply time should start only when the frame is out, not while it is still being sent.
    WaitSent();
    const int waited = m_wrapped->WaitReply(ms ? ms : m_replyTimeout);
    if (waited != 0)
        return m_lastResult = quint8(waited);
    const int left = Remaining();
    if (left < 1)
        return m_lastResult = NoReply;
    // Stored before the address test, because ChangeAddress needs the responder even when the
    // result is OtherAddress.
    m_responder = ReadU8();
    if (m_address && m_address != m_responder)
        return m_lastResult = OtherAddress;
    CBusLink *link = GetLink();
    const quint8 start = link ? link->LastStartByte() : 0;
    if (start == kelvowire::StartMessage) {
        if (left < 3)
            return m_lastResult = NoReply;
        m_replyCommand = ReadU8();
        const quint8 status = ReadU8();
        if (status >= FirstStatusCode)
            return m_lastResult = status;
        if (status != m_changeCounter) {
            const quint8 old = m_changeCounter;
            // Stored before the hook runs, so that code called from it already sees the new
            // counter.
            m_changeCounter = status;
            OnChangeCounter(status, old);
        }
        return m_lastResult = Accepted;
    }
    if (start == kelvowire::StartCommand) {
        if (left < 2)
            return m_lastResult = NoReply;
        m_replyCommand = m_lastCommand = ReadU8();
        return m_lastResult = Accepted;
    }
    return m_lastResult = NoReply;
}

int CBusNodeBase::WaitResult(quint32 ms)
{
    int r = ReceiveReply(ms);
    // The echo is compared only for a plain acceptance; a status code such as 0x34 passes on
    // unchecked.
    if (r == 0) {
        CBusLink *link = GetLink();
        if (!link || link->LastStartByte() != kelvowire::StartMessage)
            r = CommandFrame;
        else if (m_replyCommand != m_lastCommand)
            r = OtherCommand;
    }
    m_lastResult = quint8(r);
    return (r == 0 || r == BootLoaderNoApplication || r == BootLoader) ? 0 : r;
}

bool CBusNodeBase::WaitIfAddressed(quint32 ms)
{
    if ((m_address & 0x0F) == 0) {
        m_lastResult = Accepted;
        return true;
    }
    return Succeeded(ms);
}
