#pragma once

#include <QString>

// Opens a COM port and closes it again at once, to learn whether it is
// there: the port scanner's own serial control. The number is 0 when the
// port opened, else the serial control's error number (8005 the port is
// held by another program, 8002 there is no such port, ...).
class PortProbe
{
public:
    struct Result
    {
        int number = 0;
        QString description;
    };

    virtual ~PortProbe() = default;
    virtual Result tryOpen(int comNumber) = 0;
};
