/*
 * Guards the device tree, the connection record and the selection with one lock. The selection is
 * never null: with no device chosen it points at the connection record. SetConnection stores the
 * settings and then looks for a matching device to select, while SetSelected works the other way
 * and copies the chosen node into the settings. Only SetConnection announces a change.
 */
#include "CDeviceList.h"

#include "AddressStrings.h"
#include "ComPortList.h"

#include <mutex>

CDeviceList::CDeviceList()
    : m_connection(0, QStringLiteral("COM1"), 9600)
    , m_root(new CDeviceInfo(0, QLatin1String(addressstrings::Offline), 0))
    , m_selection(&m_connection)
{}

CDeviceList::~CDeviceList()
{
    // Ports are siblings of the root, so this frees the whole tree.
    delete m_root;
}

CDeviceInfo *CDeviceList::Lock()
{
    m_lock.lock();
    return m_root;
}

void CDeviceList::Unlock()
{
    m_lock.unlock();
}

CDeviceInfo *CDeviceList::Merge(CDeviceInfo *node)
{
    if (!node)
        return nullptr;
    std::lock_guard lock(m_lock);
    // The colons pick the free function, which the method of the same name hides.
    return ::Merge(&m_root, node, m_ignoreSerial.load());
}

CDeviceInfo *CDeviceList::AddFile(const QString &path)
{
    std::lock_guard lock(m_lock);
    return m_root->AddFileEntry(path);
}

void CDeviceList::AddSerialPorts(ComPortList &ports)
{
    // The port list is read before the lock is taken: building it reads the
    // port map from disk.
    const int count = ports.GetComPortCount();
    for (int i = 0; i < count; ++i) {
        auto *node = new CDeviceInfo(0, ports.GetComPortName(i), 0);
        node->m_displayName = ports.GetComPortFriendlyName(i);
        // When the port is already listed, Merge returns the listed node and this one is still
        // ours to free.
        if (Merge(node) != node)
            delete node;
    }
}

CDeviceInfo *CDeviceList::GetSelected()
{
    std::lock_guard lock(m_lock);
    return m_selection;
}

CDeviceInfo *CDeviceList::SetSelected(CDeviceInfo *node)
{
    std::lock_guard lock(m_lock);
    CDeviceInfo *previous = m_selection;
    m_selection = node ? node : &m_connection;
    if (node && node != &m_connection)
        StoreConnection(node->m_address, node->m_portName, node->m_baud);
    return previous;
}

// Callers hold the lock. A baud under 300, such as the 0 of a port without one, or a refused port
// name keeps the former value; the address is taken as is.
void CDeviceList::StoreConnection(quint8 address, const QString &port, quint32 baud)
{
    if (baud >= MinStoredBaud)
        m_connection.m_baud = baud;
    if (addressstrings::NamesConnection(port))
        m_connection.m_portName = port;
    m_connection.m_address = address;
}

void CDeviceList::SetConnection(quint8 address, const QString &port, quint32 baud)
{
    CDeviceInfo *changed = nullptr;
    {
        std::lock_guard lock(m_lock);
        StoreConnection(address, port, baud);
        CDeviceInfo *found = FindDevice(m_root, port, baud, address);
        // The first search covers the root and the ports beside it; this one covers the files
        // under the root.
        if (!found && m_root->m_firstChild)
            found = FindDevice(m_root->m_firstChild, port, baud, address);
        // A bare port is no device, so the connection record is selected instead.
        if (!found || found->IsTopLevel())
            found = &m_connection;
        if (found != m_selection) {
            m_selection = found;
            changed = found;
        }
    }
    // Posted outside the lock: the receiver may take it again.
    if (changed && m_notify)
        m_notify(NotifySelect, changed);
}

CDeviceInfo *CDeviceList::GetConnection(quint8 *address, QString *port, quint32 *baud)
{
    // One lock for all the values, so they belong to the same connection.
    std::lock_guard lock(m_lock);
    if (address)
        *address = m_connection.m_address;
    if (port)
        *port = m_connection.m_portName;
    if (baud)
        *baud = m_connection.m_baud;
    return m_selection == &m_connection ? nullptr : m_selection;
}

QString CDeviceList::GetConnectionPort()
{
    std::lock_guard lock(m_lock);
    return m_connection.m_portName;
}

quint32 CDeviceList::GetConnectionBaud()
{
    std::lock_guard lock(m_lock);
    return m_connection.m_baud;
}

quint8 CDeviceList::GetConnectionAddress()
{
    std::lock_guard lock(m_lock);
    return m_connection.m_address;
}

CDeviceInfo *CDeviceList::GetSelectedDevice()
{
    std::lock_guard lock(m_lock);
    return m_selection == &m_connection ? nullptr : m_selection;
}
