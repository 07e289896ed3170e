/*
 * Turns the application's device list, connection and COM ports into plain standard-library values
 * for the program's pages. Devices and network ports share one walk over the list, which copies
 * its strings under the lock, so the rows stay valid after it is released. A missing device list
 * or COM port list gives no rows.
 */
#include "AppPageSources.h"

#include "CConfigApp.h"
#include "CDeviceInfo.h"
#include "CDeviceIterator.h"
#include "CDeviceList.h"
#include "ComPortList.h"

std::vector<ProgramPageSources::Row> AppPageSources::rows(quint32 filter, bool devices)
{
    std::vector<Row> result;
    CDeviceList *list = m_app.deviceList();
    if (!list)
        return result;
    // The early return lies before Lock(), so each lock taken here meets the Unlock() below.
    CDeviceIterator it(list->Lock(), filter);
    while (CDeviceInfo *node = it.Next()) {
        if (devices)
            result.push_back(
                {node->GetAddressText().toStdString(), node->GetTreeLabel().toStdString()});
        else
            result.push_back(
                {node->GetPortName().toStdString(), node->GetDisplayName().toStdString()});
    }
    list->Unlock();
    return result;
}

std::vector<ProgramPageSources::Row> AppPageSources::DeviceRows(unsigned mask)
{
    // Only flag bits pass from the caller's mask; the kind of node is fixed here.
    return rows(CDeviceIterator::Devices | (mask & CDeviceIterator::FlagMask), true);
}

std::vector<ProgramPageSources::Row> AppPageSources::NetworkPortRows(unsigned mask)
{
    return rows(CDeviceIterator::NetworkPorts | (mask & CDeviceIterator::FlagMask), false);
}

ProgramPageSources::Connection AppPageSources::CurrentConnection()
{
    quint8 address = 0;
    QString port;
    quint32 baud = 0;
    m_app.GetConnection(&address, &port, &baud);
    return {address, port.toStdString(), baud, true, m_app.connectionChosen()};
}

std::vector<ProgramPageSources::Row> AppPageSources::ComPorts()
{
    std::vector<Row> result;
    if (!m_comPorts)
        return result;
    const int count = m_comPorts->GetComPortCount();
    for (int i = 0; i < count; ++i)
        result.push_back({m_comPorts->GetComPortName(i).toStdString(),
                          m_comPorts->GetComPortFriendlyName(i).toStdString()});
    return result;
}

bool AppPageSources::ZuxMode()
{
    return m_app.m_options.m_bZuxMode;
}
