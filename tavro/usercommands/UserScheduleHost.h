#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// What the user-command scheduler needs of the main window and the bus
// control. Its sends go straight to the transmit buffer and the ASCII framer:
// they bypass the command library, so they neither stop the schedule nor add
// a routing element nor clear the record of the last reply.
class UserScheduleHost
{
public:
    virtual ~UserScheduleHost() = default;

    virtual bool busMode() const = 0;
    // Fills the bus control's transmit buffer with `frame` (FD, destination,
    // source, data) and sends it; the bus control adds CRC, stuffing and stop.
    virtual void sendTransmitBuffer(const QByteArray &frame) = 0;
    // One ASCII frame (STX, text, block check, CR LF).
    virtual void sendAsciiFrame(const QString &text) = 0;
    virtual quint8 txDst() const = 0;
    virtual quint8 txSrc() const = 0;
    // The destination menu: highest index, and the bus address its entry at
    // `index` holds.
    virtual int destinationMenuHighestIndex() const = 0;
    virtual quint8 destinationMenuAddress(int index) const = 0;
    // Starts the reply clock and clears its label.
    virtual void startReplyClock() = 0;
};

// The timer that drives the schedule (a QTimer in the program, a fake in
// tests). Its period is in ms.
class UserScheduleTimer
{
public:
    virtual ~UserScheduleTimer() = default;
    virtual void setInterval(int ms) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};
