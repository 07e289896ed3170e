#pragma once

#include "CDeviceInfo.h"
#include "OrderedMutex.h"

#include <QString>

#include <atomic>
#include <functional>

class ComPortList;

// The program's memory of every place a device can be reached and every
// device it met: the " OFFLINE" root with the opened files under it, then the
// ports with the devices found behind them. It also keeps the connection
// settings that jobs use when no device is selected, and the selection.
//
// Every operation takes the list lock for its own duration. A caller that
// walks the tree takes Lock(), walks, and calls Unlock() before anything that
// may wait. The lock is the innermost of the program (OrderedMutex ranks).
class CDeviceList
{
public:
    static constexpr quint32 MinStoredBaud = 300;
    static constexpr int NotifySelect = 0x9005;

    CDeviceList();
    ~CDeviceList();
    CDeviceList(const CDeviceList &) = delete;
    CDeviceList &operator=(const CDeviceList &) = delete;

    // How a changed selection is announced (notification 0x9005 with the
    // node); set by the application. Called without the list lock held.
    void setNotify(std::function<void(int code, CDeviceInfo *node)> notify)
    {
        m_notify = std::move(notify);
    }
    // Option -SN / "&Ignore serial number".
    void setIgnoreSerial(bool on) { m_ignoreSerial.store(on); }
    bool ignoreSerial() const { return m_ignoreSerial.load(); }

    // Enters the lock; the head of the top-level chain (the root).
    CDeviceInfo *Lock();
    void Unlock();
    OrderedMutex &mutex() { return m_lock; }

    CDeviceInfo *Merge(CDeviceInfo *node);
    CDeviceInfo *AddFile(const QString &path);
    void AddSerialPorts(ComPortList &ports);

    CDeviceInfo *GetSelected();
    CDeviceInfo *SetSelected(CDeviceInfo *node);
    void SetConnection(quint8 address, const QString &port, quint32 baud);
    CDeviceInfo *GetConnection(quint8 *address, QString *port, quint32 *baud);
    QString GetConnectionPort();
    quint32 GetConnectionBaud();
    quint8 GetConnectionAddress();
    CDeviceInfo *GetSelectedDevice();
    CDeviceInfo *Root() { return m_root; }
    bool IsConnectionRecord(const CDeviceInfo *node) const { return node == &m_connection; }

private:
    void StoreConnection(quint8 address, const QString &port, quint32 baud);

    CDeviceInfo m_connection;
    CDeviceInfo *m_root;
    OrderedMutex m_lock{OrderedMutex::DeviceList, "device list"};
    CDeviceInfo *m_selection;
    std::atomic<bool> m_ignoreSerial{false};
    std::function<void(int, CDeviceInfo *)> m_notify;
};
