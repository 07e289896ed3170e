/*
 * Lets bus nodes be stacked: a call on the outer object is handed inward through m_wrapped, the
 * only state kept here. Frames are therefore built, sent and read back in the wrapped object.
 * BeginCommand, BeginMessage and WaitReply are not passed on, which leaves them as hooks for a
 * derived node.
 */
#pragma once

#include "CBusInterface.h"

// Passes every bus operation on to the object it wraps (the link, or another
// node). A node derives from it and changes what it adds.
class CBusForwarder : public CBusInterface
{
public:
    explicit CBusForwarder(CBusInterface *wrapped = nullptr)
        : m_wrapped(wrapped)
    {}

    // The pointer is borrowed: this class does not delete it, so the wrapped object must outlive
    // its use here.
    CBusInterface *Wrapped() const { return m_wrapped; }
    void SetWrapped(CBusInterface *wrapped) { m_wrapped = wrapped; }

    void BeginCommand() override {}
    void BeginMessage() override {}
    // With nothing wrapped, this and GetPort answer null; the forwarding calls below need an
    // object, so SetWrapped comes first when the constructor got none.
    CBusLink *GetLink() override { return m_wrapped ? m_wrapped->GetLink() : nullptr; }
    CommPortApi *GetPort() override { return m_wrapped ? m_wrapped->GetPort() : nullptr; }
    void BeginCommandFrame(quint8 destination, quint8 source) override
    {
        m_wrapped->BeginCommandFrame(destination, source);
    }
    void BeginMessageFrame(quint8 destination, quint8 source) override
    {
        m_wrapped->BeginMessageFrame(destination, source);
    }
    // Answers 1 at once without asking the wrapped object; the inner wait is reached through
    // ReceiveReply.
    int WaitReply(quint32) override { return 1; }
    bool EndFrame() override { return m_wrapped->EndFrame(); }
    // Handed on as a plain byte, so a wrapped node's own PutCommand does not run.
    void PutCommand(quint8 command) override { m_wrapped->PutByte(command); }
    void PutByte(quint8 b) override { m_wrapped->PutByte(b); }
    void PutWord(quint16 value) override { m_wrapped->PutWord(value); }
    void PutDword(quint32 value) override { m_wrapped->PutDword(value); }
    void PutBytes(const quint8 *bytes, int count) override { m_wrapped->PutBytes(bytes, count); }
    bool WaitSent() override { return m_wrapped->WaitSent(); }
    void FlushInput() override { m_wrapped->FlushInput(); }
    int ReadRawByte() override { return m_wrapped->ReadRawByte(); }
    bool SetBaudRate(quint32 baud, char parity, int dataBits, int stopBits) override
    {
        return m_wrapped->SetBaudRate(baud, parity, dataBits, stopBits);
    }
    bool IsSerial() override { return m_wrapped->IsSerial(); }
    quint32 GetBaudRate() override { return m_wrapped->GetBaudRate(); }
    QString GetPortName() override { return m_wrapped->GetPortName(); }
    QString GetAddressText() override { return m_wrapped->GetAddressText(); }
    bool IsRunning() override { return m_wrapped->IsRunning(); }
    // Calls the inner WaitReply, not ReceiveReply, so a wrapped node's override takes part; one
    // that keeps the default above answers 1 without waiting.
    int ReceiveReply(quint32 ms) override { return m_wrapped->WaitReply(ms); }
    int Remaining() override { return m_wrapped->Remaining(); }
    int SetReadPos(int position) override { return m_wrapped->SetReadPos(position); }
    quint8 ReadU8() override { return m_wrapped->ReadU8(); }
    quint16 ReadU16() override { return m_wrapped->ReadU16(); }
    quint32 ReadU32() override { return m_wrapped->ReadU32(); }
    int ReadBytes(quint8 *target, int count) override
    {
        return m_wrapped->ReadBytes(target, count);
    }
    void Skip(int count) override { m_wrapped->Skip(count); }
    std::optional<QByteArray> TakeRest(int minimum) override
    {
        return m_wrapped->TakeRest(minimum);
    }

protected:
    CBusInterface *m_wrapped;
};
