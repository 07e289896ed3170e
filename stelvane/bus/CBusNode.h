#pragma once

#include "CBusNodeBase.h"

// A bus device with the identity its identify reply gives, and the device
// commands the program uses: reset and boot-loader hold (1), identify (2),
// address change (4), configuration identity (9), baud rate change (10).
class CBusNode : public CBusNodeBase
{
public:
    enum Kind { Unknown = 0, Application = 1, BootLoaderRuns = 2, BootLoaderNoApplication = 3 };
    static constexpr quint16 ResetWord = 0;
    static constexpr quint16 HoldWord = 0xBBBB;
    static constexpr quint16 LeaveWord = 0xAAAA;

    using CBusNodeBase::CBusNodeBase;

    int kind() const { return m_kind; }
    quint32 serialNumber() const { return m_serialNumber; }
    quint16 deviceType() const { return m_deviceType; }
    quint16 applicationVersion() const { return m_applicationVersion; }
    quint16 secondVersion() const { return m_secondVersion; }
    quint16 updaterVersion() const { return m_updaterVersion; }
    // The identity a device record holds (the worker's target), or none.
    void SetIdentity(quint8 address, int kind, quint32 serialNumber, quint16 deviceType,
                     quint16 applicationVersion, quint16 secondVersion, quint16 updaterVersion)
    {
        SetAddress(address);
        m_kind = kind;
        m_serialNumber = serialNumber;
        m_deviceType = deviceType;
        m_applicationVersion = applicationVersion;
        m_secondVersion = secondVersion;
        m_updaterVersion = updaterVersion;
    }
    void ClearIdentity() { SetIdentity(m_address, Unknown, 0, 0, 0, 0, 0); }

    // Command 1 with a word (0 reset, 0xBBBB hold in the boot loader,
    // 0xAAAA leave it). No reply is awaited. False when the port is not
    // connected (a USB radio library older than 1.0.6).
    bool SendWordCommand(quint16 word);
    bool HoldInBootLoader() { return SendWordCommand(HoldWord); }
    bool LeaveBootLoader() { return SendWordCommand(LeaveWord); }
    // True when acknowledged, or when no acknowledgement is awaited.
    bool Reset(quint32 ms);
    // Bytes left in the reply, 0 on failure.
    int Identify(quint32 ms, quint8 sub = 0);
    // The kind; fills the identity and takes the responder as address.
    int IdentifyRetry(quint32 ms, int tries, quint8 sub = 0);
    int IdentifyApplication(quint32 ms, int tries)
    {
        return IdentifyRetry(ms, tries) == Application ? 1 : 0;
    }
    // Keeps a device that was just reset in its boot loader; the kind.
    int ConnectBootLoader(quint32 ms);
    // The new address, 0 on failure.
    quint8 ChangeAddress(quint8 newAddress);
    void ChangeAddressIfUnset(quint8 newAddress)
    {
        if ((m_address & 0x0F) == 0)
            ChangeAddress(newAddress);
    }
    // Only the rates 9600 * {1, 2, 4, 6, 12, 24, 48, 96}.
    bool ChangeBaudRate(quint32 baud);
    // The node next to the link on this node's way: the router nearest the
    // port for a routed device, else this node. Its rate is the line's.
    CBusNode &InnermostNode();
    static bool IsSupportedBaudRate(quint32 baud);
    quint32 ReadInfo(bool second);
    quint32 ReadInfoIds(quint32 *out1, quint32 *out2, quint32 *out3);

private:
    bool sendBaudCommand(quint32 baud);

    int m_kind = Unknown;
    quint32 m_serialNumber = 0;
    quint16 m_deviceType = 0;
    quint16 m_applicationVersion = 0;
    quint16 m_secondVersion = 0;
    quint16 m_updaterVersion = 0;
};
