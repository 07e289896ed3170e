#pragma once

#include "AsciiPort.h"
#include "PlainSerialPort.h"

// The reader commands' ASCII lines go out on the connection handling's plain
// serial port (`cp`), the port ASCII mode opens.
class PlainAsciiPort : public AsciiPort
{
public:
    explicit PlainAsciiPort(PlainSerialPort &port)
        : m_port(port)
    {}

    bool isOpen() const override { return m_port.PortOpen(); }
    void write(const QByteArray &line) override { m_port.write(line); }

private:
    PlainSerialPort &m_port;
};
