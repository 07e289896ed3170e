#pragma once

#include <QString>

// What the transports of a bus control need of the window that hosts it. A
// transport without a host does the least that keeps it sound: it closes a
// failed serial port itself and shows nothing else.
class KelvoTransportHost
{
public:
    virtual ~KelvoTransportHost() = default;

    // The serial port failed (a write blocked longer than ComTimeout, the
    // adapter was pulled): the window closes it the way its port toggle does,
    // so its own connection state follows.
    virtual void toggleComPort() = 0;
    // The port label while input is being discarded after an overflow.
    virtual void clearPortLabel() {}
    virtual void showPort() {}
    // A client of the TCP server bridge has sent a whole frame: the reply
    // clock starts (its label cleared).
    virtual void startUhr(bool clearLabel) { (void)clearLabel; }
    // The window's caption; an empty text brings back its default caption.
    virtual void setCaption(const QString &caption) { (void)caption; }
};
