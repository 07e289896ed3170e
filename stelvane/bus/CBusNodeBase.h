#pragma once

#include "CBusForwarder.h"

// One addressed bus device: command frames go to its address, and a reply
// is checked (responder, start byte, echoed command, status) before its
// data are read from the wrapped object.
class CBusNodeBase : public CBusForwarder
{
public:
    // Result codes of a reply check.
    enum Result : quint8 {
        Accepted = 0,
        NoReply = 1,
        CommandFrame = 3,
        OtherAddress = 4,
        OtherCommand = 5,
        Cancelled = 7,
        BootLoaderNoApplication = 0x2F, // '/'
        BootLoader = 0x34,              // '4'
        Refused = 0x2B,                 // '+'
        UnknownCommand = 0x2D,          // '-'
    };
    static constexpr quint16 DefaultReplyTimeoutMs = 500;

    CBusNodeBase(CBusInterface *wrapped, quint8 address, quint8 ownAddress = 0);
    // Wrapped object, address, reply time-out, responder and change counter
    // of another node.
    CBusNodeBase(const CBusNodeBase &other);
    CBusNodeBase &operator=(const CBusNodeBase &) = delete;

    // 0xF8, 0xFB, 0xFD, 0xFE become 0; the answer is 0 for a group address.
    quint8 SetAddress(quint8 address);
    quint8 Address() const { return m_address; }
    quint8 Responder() const { return m_responder; }
    quint8 LastResult() const { return m_lastResult; }
    quint8 ReplyCommand() const { return m_replyCommand; }
    quint8 LastCommand() const { return m_lastCommand; }
    quint8 ChangeCounter() const { return m_changeCounter; }
    void SetReplyTimeout(quint16 ms) { m_replyTimeout = ms; }

    QString GetAddressText() override;
    void BeginCommand() override;
    void BeginMessage() override;
    void PutCommand(quint8 command) override;
    int ReceiveReply(quint32 ms) override { return CheckReply(ms); }

    void StartCommand(quint8 command);
    void StartMessage(quint8 command);
    int CheckReply(quint32 ms);
    virtual int WaitResult(quint32 ms);
    bool Succeeded(quint32 ms) { return WaitResult(ms) == 0; }
    // A group address (low nibble 0) awaits no acknowledgement.
    bool WaitIfAddressed(quint32 ms);
    bool SendCommand(const quint8 *bytes, int count);
    bool SendMessage(const quint8 *bytes, int count);
    bool IsCancelled();

protected:
    virtual void OnChangeCounter(quint8 now, quint8 old)
    {
        Q_UNUSED(now);
        Q_UNUSED(old);
    }

    quint16 m_replyTimeout = DefaultReplyTimeoutMs;
    quint8 m_address = 0;
    quint8 m_responder = 0;
    quint8 m_changeCounter = 0;
    quint8 m_lastResult = NoReply;
    quint8 m_replyCommand = 0;
    quint8 m_lastCommand = 0;
};
