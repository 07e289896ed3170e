#pragma once

#include "KelvoLink.h"

#include <QByteArray>

class UsbRadioPort;

// The USB radio transport: the writers hand bytes to the radio, the poll
// (every tick of the bus control's TimerUSB) reads what it has received.
// The link is open while a radio is plugged in; the USB connection
// procedure selects the radio and starts TimerUSB.
class UsbLink : public KelvoLink
{
    Q_OBJECT

public:
    using KelvoLink::KelvoLink;

    void setRadio(UsbRadioPort *radio) { m_radio = radio; }
    UsbRadioPort *radio() const { return m_radio; }

    ConnectionType connectionType() const override { return ConnectionUsb; }
    bool open() override { return isOpen(); }
    void close() override { disconnectRadio(); }
    bool isOpen() const override { return m_radio != nullptr; }
    void writeByte(quint8 b) override { txByteUSB(b); }
    void writeBytes(QByteArrayView bytes) override { txBytesUSB(bytes.toByteArray()); }
    // One tick of TimerUSB: reads what the radio holds (nothing when it
    // holds nothing or the read fails).
    void poll() override;

    // Bytes the radio refuses (a negative result) are not reported as sent.
    void txByteUSB(quint8 b);
    void txBytesUSB(const QByteArray &bytes);
    void disconnectRadio();

private:
    UsbRadioPort *m_radio = nullptr;
};
