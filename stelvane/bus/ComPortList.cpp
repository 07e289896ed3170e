/*
 * Lists the present serial ports once, on the first call of a getter, and answers later calls from
 * the two stored lists. An index outside the lists gives an empty string.
 */
#include "ComPortList.h"

#include "ComPortMap.h"

ComPortList::ComPortList(ComPortMap *map)
    : m_map(map)
{
    if (!m_map)
        m_map = m_ownMap = new ComPortMap();
}

ComPortList::~ComPortList()
{
    delete m_ownMap;
}

void ComPortList::build()
{
    if (m_built)
        return;
    m_built = true;
    for (const ComPortMap::Port &port : m_map->presentPorts()) {
        const QString name = ComPortMap::comName(port.number).toUpper();
        // Names are compared without case and the first of a duplicate wins. Skipping before both
        // appends keeps the two lists the same length, so one index fits both.
        if (m_names.contains(name, Qt::CaseInsensitive))
            continue;
        m_names.append(name);
        m_displayTexts.append(port.description.isEmpty() ? name : port.description);
    }
}

int ComPortList::GetComPortCount()
{
    build();
    return int(m_names.size());
}

QString ComPortList::GetComPortName(int index)
{
    build();
    return index >= 0 && index < m_names.size() ? m_names[index] : QString();
}

QString ComPortList::GetComPortFriendlyName(int index)
{
    build();
    return index >= 0 && index < m_displayTexts.size() ? m_displayTexts[index] : QString();
}

QString ComPortList::GetComPortDisplayName(int index)
{
    build();
    if (index < 0 || index >= m_names.size())
        return QString();
    return m_displayTexts[index].isEmpty() ? m_names[index] : m_displayTexts[index];
}
