#pragma once

#include "CBusLink.h"
#include "CBusNode.h"
#include "CPortThread.h"
#include "CSearchNode.h"

#include <memory>
#include <vector>

class BusAddressing;
class CDeviceInfo;

// The worker with its bus: the link on the worker's port, the node that
// addresses the job's device (through route hops for a device behind
// routers), and the device actions built on that node: get version, check
// connection, baud rate change, address change, reset. Texts go to the
// status line (SetStatus), the progress and the job log (LogLine).
class CBusMaster : public CPortThread
{
public:
    static constexpr quint32 VersionReplyMs = 500;
    static constexpr int VersionTries = 3;
    static constexpr quint32 CheckReplyMs = 1500;
    static constexpr quint32 AddressCheckReplyMs = 800;
    static constexpr int AddressCheckTries = 4;
    static constexpr quint32 ResetReplyMs = 500;
    static constexpr int ResetPolls = 12;

    CBusMaster(CommPortControl &port, WorkerHost *host, WorkerClock &clock,
               BusAddressing *addressing = nullptr, BusClock *busClock = nullptr);

    CBusLink &link() { return m_link; }
    CBusNode &node() { return m_node; }
    int hopCount() const { return int(m_hops.size()); }
    quint8 hopAddress(int index) const { return m_hops[size_t(index)]->Address(); }

    // Device actions: 0 success, 4 failure, 5 a missing or bad parameter.
    int GetVersion(quint8 address);
    int CheckConnection();
    int ChangeBaudJob(quint32 baud);
    int ChangeAddressJob(quint8 address);
    int ResetJob();

    virtual QString DescribeConnection(CBusNode &node, bool warn);
    virtual int PrintConnection(CBusNode &node, bool warn);
    // Type, serial number and the three versions differ (b: the current node).
    virtual bool IdentityDiffers(const CBusNode &a, const CBusNode *b = nullptr) const;

    // The address path of the target ("HH@" groups, then the port): the port
    // part becomes the job's port name, the groups the target address and
    // the route hops. Without a target address the leftmost group is the
    // device's address (routeAddress()). 1 when a group is not two
    // hexadecimal digits.
    int ParseRoute(const QString &text, quint8 targetAddress);
    quint8 routeAddress() const { return m_routeAddress; }
    // The node talks to the link itself, not through a router.
    bool talksDirectly() { return m_node.Wrapped() == &m_link; }
    // Puts a router of that address between the node and the link: from now
    // on the node's frames go through it (until the next job's target).
    void RouteThroughRouter(quint8 routerAddress);

protected:
    int ClosePort() override;
    void clearRoute();

    CBusLink m_link;
    CBusNode m_node;
    std::vector<std::unique_ptr<CSearchNode>> m_hops;
    CDeviceInfo *m_record = nullptr; // the job's device record (not owned)
    quint8 m_routeAddress = 0;       // the address ParseRoute took from the path
};
