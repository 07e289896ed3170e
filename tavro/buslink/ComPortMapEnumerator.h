#pragma once

#include "ComPortEnumerator.h"

class ComPortMap;

// The port lists from the program's COM port map: the serial devices the
// system reports (sysfs and the /dev/serial/by-id links, read by
// QSerialPortInfo, which opens nothing) and the overrides whose path exists,
// each with its COM number. The friendly name is the device's description
// followed by the COM name in parentheses, as operators know it from adapter
// names ("FT232R USB UART (COM3)").
class ComPortMapEnumerator : public ComPortEnumerator
{
public:
    explicit ComPortMapEnumerator(ComPortMap &map)
        : m_map(map)
    {}

    QList<ComPortEntry> listPorts() override;
    QString devicePath(int number) override;

private:
    ComPortMap &m_map;
};
