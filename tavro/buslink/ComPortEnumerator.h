#pragma once

#include <QList>
#include <QString>

// One serial port as the port lists show it.
struct ComPortEntry
{
    QString portName;     // "COM3"
    QString friendlyName; // the menu text; the port name when nothing better is known
    QString devicePath;   // what opening the port opens ("/dev/ttyUSB0", a by-id link, ...)
};

// Where the port lists come from. Listing never opens a port: an open can
// reset a device or disturb another program that holds it. The program
// uses ComPortMapEnumerator; tests hand in a fixed list.
class ComPortEnumerator
{
public:
    virtual ~ComPortEnumerator() = default;

    // The serial ports present now, in the order the system lists them.
    virtual QList<ComPortEntry> listPorts() = 0;
    // The device path COM<number> opens, empty when it stands for nothing.
    virtual QString devicePath(int number) = 0;
};
