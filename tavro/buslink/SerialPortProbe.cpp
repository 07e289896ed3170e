/*
 * Tests whether a COM port opens by opening it and closing it again, handing back the PortError's
 * number and description on failure.
 */
#include "SerialPortProbe.h"

#include "PortError.h"

SerialPortProbe::SerialPortProbe(ComPortMap *map)
{
    m_port.setPortMap(map);
}

PortProbe::Result SerialPortProbe::tryOpen(int comNumber)
{
    Result result;
    try {
        m_port.setCommPort(comNumber);
        m_port.setPortOpen(true);
    } catch (const PortError &e) {
        result.number = e.number();
        result.description = e.description();
    }
    m_port.setPortOpen(false);
    return result;
}
