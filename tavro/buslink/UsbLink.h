#pragma once

#include <QByteArray>
#include <QObject>

class UsbRadioPort;

// The USB radio transport: the writers hand bytes to the radio, the poll
// (every tick of the bus control's TimerUSB) reads what it has received.
class UsbLink : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void setRadio(UsbRadioPort *radio) { m_radio = radio; }
    UsbRadioPort *radio() const { return m_radio; }

    // One tick of TimerUSB: reads what the radio holds (nothing when it
    // holds nothing or the read fails).
    void poll();
    void txByteUSB(quint8 b);
    void txBytesUSB(const QByteArray &bytes);
    void disconnectRadio();

signals:
    void dataReceived(const QByteArray &bytes);
    void byteSent(quint8 b);
    void bytesSent(const QByteArray &bytes);

private:
    UsbRadioPort *m_radio = nullptr;
};
