#include "UsbLink.h"

#include "UsbRadioPort.h"

void UsbLink::poll()
{
    // Held, the radio keeps what it has until a later poll.
    if (!m_radio || inputHeld())
        return;
    const qint32 n = m_radio->usbBytesAvailable();
    if (n <= 0)
        return;
    QByteArray buffer(n, '\0');
    if (m_radio->usbReceive(buffer, n) < 0)
        return;
    emit bytesReceived(buffer);
}

void UsbLink::txByteUSB(quint8 b)
{
    if (!m_radio)
        return;
    // A negative result is the radio refusing the byte: nothing left.
    if (m_radio->usbSendByte(b) >= 0)
        emit byteSent(b);
}

void UsbLink::txBytesUSB(const QByteArray &bytes)
{
    // The radio access shows its own box when the radio refuses the bytes.
    if (!m_radio)
        return;
    if (m_radio->usbSend(bytes) >= 0)
        emit bytesSent(bytes);
}

void UsbLink::disconnectRadio()
{
    if (m_radio)
        m_radio->usbDisConnect();
}
