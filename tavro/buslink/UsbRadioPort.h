#pragma once

#include <QByteArray>
#include <QtGlobal>

// The USB radio as the bus control's USB transport uses it: the calls of the
// USB radio access (modSarn) that move bytes. The transport polls the radio
// every 50 ms, since the radio has no receive event.
class UsbRadioPort
{
public:
    virtual ~UsbRadioPort() = default;

    // Received bytes waiting; 0 when none.
    virtual qint32 usbBytesAvailable() = 0;
    // Reads `count` bytes into `buffer`; a negative result is a failure.
    virtual qint32 usbReceive(QByteArray &buffer, qint32 count) = 0;
    virtual qint32 usbSendByte(quint8 byte) = 0;
    // Shows its own error box when the radio refuses the bytes.
    virtual qint32 usbSend(const QByteArray &bytes) = 0;
    virtual void usbDisConnect() = 0;
};

// Hands any object with these calls (the USB radio access) to the transport
// without the bus library depending on it.
template <typename Radio>
class UsbRadioPortOf : public UsbRadioPort
{
public:
    explicit UsbRadioPortOf(Radio &radio)
        : m_radio(radio)
    {}

    qint32 usbBytesAvailable() override { return m_radio.usbBytesAvailable(); }
    qint32 usbReceive(QByteArray &buffer, qint32 count) override
    {
        return m_radio.usbReceive(buffer, count);
    }
    qint32 usbSendByte(quint8 byte) override { return m_radio.usbSendByte(byte); }
    qint32 usbSend(const QByteArray &bytes) override { return m_radio.usbSend(bytes); }
    void usbDisConnect() override { m_radio.usbDisConnect(); }

private:
    Radio &m_radio;
};
