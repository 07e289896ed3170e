#pragma once

#include <QString>
#include <QtGlobal>

class QSerialPort;

// The baud rate of an open serial port, set and read on the port's file
// descriptor rather than through the port object's own list of rates, so that
// any rate the driver takes can be used (230400, 250000, ...). Every other
// line setting is written back as it was read.
//
// Failures are raised as PortError with the port's object name as source:
//   8018 "Operation valid only when the port is open"
//   8021 "Could not read current state of the port"
//   8015 "Could not set port to specified baud rate (<rate>)"
// Nothing is shown here; the caller reports.
class W32Comms
{
public:
    static void setBaudRate(const QSerialPort &port, qint32 rate);
    static qint32 getBaudRate(const QSerialPort &port);

    // The same on a descriptor (-1 counts as a closed port).
    static void setBaudRate(int fd, qint32 rate, const QString &source);
    static qint32 getBaudRate(int fd, const QString &source);

    // A rate the driver puts on the line may differ from the one asked for by
    // rounding; beyond this many parts per thousand it counts as refused.
    static constexpr int TolerancePerMille = 30;
};
