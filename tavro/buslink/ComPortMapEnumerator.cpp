/*
 * Turns each port the COM port map reports as present into a menu entry, and answers path look-ups
 * from that same map, so listing and opening go by one numbering.
 */
#include "ComPortMapEnumerator.h"

#include "ComPortMap.h"

QList<ComPortEntry> ComPortMapEnumerator::listPorts()
{
    QList<ComPortEntry> out;
    for (const ComPortMap::Port &port : m_map.presentPorts()) {
        ComPortEntry entry;
        entry.portName = ComPortMap::comName(port.number);
        // Without a description the bare COM name is the text.
        entry.friendlyName = port.description.isEmpty() ? entry.portName
                                                        : port.description + QStringLiteral(" (") +
                                                              entry.portName + QLatin1Char(')');
        entry.devicePath = port.devicePath;
        out.append(entry);
    }
    return out;
}

QString ComPortMapEnumerator::devicePath(int number)
{
    return m_map.devicePath(number);
}
