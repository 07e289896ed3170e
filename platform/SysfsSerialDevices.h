#pragma once

#include <QList>
#include <QString>

// The serial devices of the machine as the kernel lists them in sysfs, read
// without opening any of them: opening a port can reset the device behind
// it (DTR) or disturb the program that holds it.
//   - a tty counts when it has a "device" link (virtual consoles and
//     pseudo-terminals have none);
//   - a UART slot of the 8250 driver counts only when its "type" is not 0
//     (the kernel found no chip there);
//   - the description is the USB device's "product" (or the interface's
//     "interface" text) where there is one.
namespace sysfsserial {

struct TtyDevice
{
    QString devPath; // "/dev/ttyUSB0"
    QString description;
};

QList<TtyDevice> list(const QString &sysClassTty = QStringLiteral("/sys/class/tty"),
                      const QString &devDir = QStringLiteral("/dev"));

} // namespace sysfsserial
