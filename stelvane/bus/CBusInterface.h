#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

class CBusLink;
class CommPortApi;

// One bus in the eyes of a command: frames are written through it and the
// reply is read from it. The link (CBusLink) is the bottom of a chain; device
// nodes wrap the link or another node and forward, adding their address and
// the check of the reply on the way.
class CBusInterface
{
public:
    virtual ~CBusInterface() = default;

    virtual void BeginCommand() = 0;
    virtual void BeginMessage() = 0;
    virtual CBusLink *GetLink() { return nullptr; }
    virtual CommPortApi *GetPort() { return nullptr; }
    virtual void BeginCommandFrame(quint8 destination, quint8 source) = 0;
    virtual void BeginMessageFrame(quint8 destination, quint8 source) = 0;
    // 0 a frame for the program came, 1 time-out, 7 cancelled.
    virtual int WaitReply(quint32 ms) = 0;
    virtual bool EndFrame() = 0;
    virtual void PutCommand(quint8 command) { PutByte(command); }
    virtual void PutByte(quint8 b) = 0;
    virtual void PutWord(quint16 value)
    {
        PutByte(quint8(value));
        PutByte(quint8(value >> 8));
    }
    virtual void PutDword(quint32 value)
    {
        for (int i = 0; i < 4; ++i)
            PutByte(quint8(value >> (8 * i)));
    }
    virtual void PutBytes(const quint8 *bytes, int count)
    {
        for (int i = 0; i < count; ++i)
            PutByte(bytes[i]);
    }
    virtual bool WaitSent() = 0;
    virtual void FlushInput() = 0;
    virtual int ReadRawByte() = 0;
    virtual bool SetBaudRate(quint32 baud, char parity, int dataBits, int stopBits) = 0;
    virtual bool IsSerial() = 0;
    virtual quint32 GetBaudRate() = 0;
    virtual QString GetPortName() = 0;
    virtual QString GetAddressText() = 0;
    virtual QString GetDescription()
    {
        QString text = GetAddressText();
        if (IsSerial())
            text += QStringLiteral(" / %1 Bd").arg(GetBaudRate());
        return text;
    }
    virtual bool IsRunning() = 0;
    virtual int ReceiveReply(quint32 ms) = 0;

    // Reading the received frame (start, destination, source, command, data;
    // no CRC). Short reads answer 0 and leave the position.
    virtual int Remaining() = 0;
    virtual int SetReadPos(int position) = 0;
    virtual quint8 ReadU8() = 0;
    virtual quint16 ReadU16() = 0;
    virtual quint32 ReadU32() = 0;
    virtual int ReadBytes(quint8 *target, int count) = 0;
    virtual void Skip(int count) = 0;
    // The rest of the frame when at least `minimum` bytes are left (the
    // position moves to the end), else nothing.
    virtual std::optional<QByteArray> TakeRest(int minimum) = 0;
};
