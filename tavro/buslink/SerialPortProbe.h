#pragma once

#include "PlainSerialPort.h"
#include "PortProbe.h"

class ComPortMap;

// The scanner's serial control: a plain serial port opened through the
// program's COM port map, so its error numbers are those of every other
// port of the program.
class SerialPortProbe : public PortProbe
{
public:
    explicit SerialPortProbe(ComPortMap *map);

    Result tryOpen(int comNumber) override;

private:
    PlainSerialPort m_port;
};
