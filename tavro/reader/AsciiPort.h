#pragma once

#include <QByteArray>

// The main window's plain serial port, which carries the ASCII reader
// protocol. The command sender writes whole framed lines to it.
class AsciiPort
{
public:
    virtual ~AsciiPort() = default;

    virtual bool isOpen() const = 0;
    virtual void write(const QByteArray &line) = 0;
};
