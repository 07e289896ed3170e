/*
 * Checks the device tree and its helpers without any port: how reports are merged into nodes, how
 * the connection selects a device, and how nodes are found, labelled and walked, then path
 * splitting and the lock order. Most tests make nodes with device(), pass them through merge(),
 * which settles who owns them, and then look at the links between the nodes.
 */
#include "CDeviceList.h"
#include "CDeviceIterator.h"
#include "CPathName.h"
#include "OrderedMutex.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The caller owns the node until a list keeps it. The default baud of 0 still lets a connection at
// 9600 find the device, as the tests below show.
CDeviceInfo *device(quint8 address, const QString &port, quint32 serial, quint32 type = 0x1234,
                    quint32 baud = 0)
{
    auto *node = new CDeviceInfo(address, port, baud);
    node->m_serial = serial;
    node->m_type = type;
    node->m_kind = CDeviceInfo::KindApplication;
    return node;
}

// Merges and deletes what the list did not keep; the node kept.
CDeviceInfo *merge(CDeviceList &list, CDeviceInfo *node)
{
    // The argument may be gone after this call, so a test goes on with the returned node unless it
    // knows the list kept its own.
    CDeviceInfo *kept = list.Merge(node);
    if (kept != node)
        delete node;
    return kept;
}

// Keeps the notices in the order they were posted, so a test can check their number as well as
// their content.
struct Notices
{
    std::vector<std::pair<int, CDeviceInfo *>> seen;
    void attach(CDeviceList &list)
    {
        list.setNotify([this](int code, CDeviceInfo *node) { seen.emplace_back(code, node); });
    }
};

} // namespace

TEST(CDeviceList, AFreshListSelectsTheConnectionRecord)
{
    CDeviceList list;
    // Starts at 1 so that the 0 expected below proves the call wrote it.
    quint8 address = 1;
    QString port;
    quint32 baud = 0;
    EXPECT_EQ(list.GetConnection(&address, &port, &baud), nullptr);
    EXPECT_EQ(address, 0);
    EXPECT_EQ(port, "COM1");
    EXPECT_EQ(baud, 9600u);
    EXPECT_TRUE(list.IsConnectionRecord(list.GetSelected()));
    EXPECT_EQ(list.GetSelectedDevice(), nullptr);
    EXPECT_EQ(list.Root()->GetTreeLabel(), " OFFLINE");
}

TEST(CDeviceList, SetConnectionSelectsTheMatchingDeviceAndPostsOnce)
{
    CDeviceList list;
    Notices notices;
    notices.attach(list);
    CDeviceInfo *dev = merge(list, device(0x05, "COM3", 77));
    list.SetConnection(0x05, "COM3", 9600);
    ASSERT_EQ(notices.seen.size(), 1u);
    EXPECT_EQ(notices.seen[0], std::make_pair(0x9005, dev));
    EXPECT_EQ(list.GetSelectedDevice(), dev);
    // The same connection again changes nothing, so no second notice may follow.
    list.SetConnection(0x05, "COM3", 9600);
    EXPECT_EQ(notices.seen.size(), 1u);
}

TEST(CDeviceList, SetConnectionKeepsALowBaudAndAPortOfNoKnownKind)
{
    CDeviceList list;
    // Port and baud are judged separately: 200 is refused and the baud stays at 9600, while COM3
    // from the same call is taken. The last call below is the reverse case, with the path refused
    // and 19200 taken.
    list.SetConnection(0, "COM3", 200);
    EXPECT_EQ(list.GetConnectionPort(), "COM3");
    EXPECT_EQ(list.GetConnectionBaud(), 9600u);
    list.SetConnection(0, " OFFLINE", 19200);
    EXPECT_EQ(list.GetConnectionPort(), "COM3");
    list.SetConnection(0, "/tmp/file.defg", 19200);
    EXPECT_EQ(list.GetConnectionPort(), "COM3");
    EXPECT_EQ(list.GetConnectionBaud(), 19200u);
}

TEST(CDeviceList, MergeBuildsPortsAndDevicesInOrder)
{
    CDeviceList list;
    // A device whose port has no node gets one at the end of the chain.
    CDeviceInfo *a = merge(list, device(0x05, "COM3", 1));
    CDeviceInfo *com3 = a->m_parent;
    ASSERT_NE(com3, nullptr);
    EXPECT_EQ(com3->m_address, 0);
    EXPECT_EQ(com3->m_baud, 0u);
    EXPECT_EQ(list.Root()->m_next, com3);
    EXPECT_EQ(com3->m_firstChild, a);
    // A port node merged again is the node already there.
    auto *again = new CDeviceInfo(0, "COM3", 0);
    EXPECT_EQ(merge(list, again), com3);
    // A second device on the port is appended; one behind device 05 is its
    // child.
    CDeviceInfo *b = merge(list, device(0x07, "COM3", 2));
    EXPECT_EQ(a->m_next, b);
    // The path names the nearest hop first: device 21 sits behind device 05, which is on COM3.
    CDeviceInfo *routed = merge(list, device(0x21, "05@COM3", 3));
    EXPECT_EQ(routed->m_parent, a);
    // Two devices that differ only in serial number are two nodes.
    CDeviceInfo *c = merge(list, device(0x07, "COM3", 9));
    EXPECT_NE(c, b);
    EXPECT_EQ(b->m_next, c);
}

TEST(CDeviceList, MergeOfAChangedBaudFollowsTheIgnoreSerialSetting)
{
    for (const bool ignore : {false, true}) {
        CDeviceList list;
        list.setIgnoreSerial(ignore);
        CDeviceInfo *first = merge(list, device(0x05, "COM3", 1, 0x1234, 9600));
        // Only the baud differs from the first node, so the setting alone decides between an
        // update in place and a second node.
        CDeviceInfo *report = device(0x05, "COM3", 1, 0x1234, 38400);
        CDeviceInfo *kept = merge(list, report);
        if (ignore) {
            EXPECT_EQ(kept, report) << "a second node";
            EXPECT_EQ(first->m_next, report);
        } else {
            EXPECT_EQ(kept, first) << "updated in place";
            EXPECT_EQ(first->m_baud, 38400u);
            EXPECT_EQ(first->m_next, nullptr);
        }
    }
}

// Address, type and baud count 1 each, so the third case, which differs in all three, gives 3.
// Another serial number or port text means another device and gives 127; "com3" against "COM3" is
// already another port here, although FindByAddressPath() accepts either case.
TEST(CDeviceInfo, CompareCountsDifferencesOfOneDevice)
{
    const struct
    {
        quint8 address;
        const char *port;
        quint32 serial, type, baud;
        int expected;
    } cases[] = {
        {0x05, "COM3", 1, 0x10, 9600, 0},   {0x06, "COM3", 1, 0x10, 9600, 1},
        {0x06, "COM3", 1, 0x11, 0, 3},      {0x05, "com3", 1, 0x10, 9600, 127},
        {0x05, "COM3", 2, 0x10, 9600, 127},
    };
    const CDeviceInfo *base = device(0x05, "COM3", 1, 0x10, 9600);
    for (const auto &c : cases) {
        CDeviceInfo *other = device(c.address, c.port, c.serial, c.type, c.baud);
        EXPECT_EQ(base->Compare(*other), c.expected) << c.port << " " << int(c.address);
        delete other;
    }
    delete base;
}

TEST(CDeviceList, FindByAddressPathAndFindDevice)
{
    CDeviceList list;
    CDeviceInfo *d05 = merge(list, device(0x05, "COM3", 1, 0x10, 0));
    CDeviceInfo *d07 = merge(list, device(0x07, "05@COM3", 2, 0x10, 0));
    // Lock() returns the root and holds the list's mutex until Unlock(), so the tree cannot change
    // between the lookups.
    CDeviceInfo *root = list.Lock();
    // An address in a path needs both its hex digits.
    EXPECT_EQ(FindByAddressPath("5@COM3", root), nullptr);
    EXPECT_EQ(FindByAddressPath("05@COM3", root), d05);
    EXPECT_EQ(FindByAddressPath("07@05@COM3", root), d07);
    // Every hop has to exist here: with no device 06 the lookup fails, without the fallback
    // FindDevice() has.
    EXPECT_EQ(FindByAddressPath("07@06@COM3", root), nullptr);
    EXPECT_EQ(FindByAddressPath("com3", root), d05->m_parent);
    // The device at the address on the port.
    EXPECT_EQ(FindDevice(root, "COM3", 9600, 0x05), d05);
    // A path whose first hop is unknown falls back to the rest.
    EXPECT_EQ(FindDevice(root, "09@COM3", 9600, 0), d05->m_parent);
    EXPECT_EQ(FindDevice(root, "COM4", 9600, 0x05), nullptr);
    list.Unlock();
}

TEST(CDeviceInfo, LabelsAndTexts)
{
    CDeviceList list;
    // The list is still empty, so it keeps this very node and `port` stays valid after the merge.
    auto *port = new CDeviceInfo(0, "COM3", 0);
    port->m_displayName = "USB Serial Port";
    merge(list, port);
    EXPECT_EQ(port->GetTreeLabel(), "COM3   USB Serial Port");
    CDeviceInfo *d05 = merge(list, device(0x05, "COM3", 123456, 0x2046, 0));
    // The high byte is the major version and the low byte the two minor digits: 0x0207 reads
    // v2.07.
    d05->m_prgVersion = 0x0207;
    EXPECT_EQ(d05->GetTreeLabel(), "ADR 05 : 2046/v2.07  SN:123456");
    // The version text pads the serial number to nine digits; the tree label above does not.
    EXPECT_EQ(d05->GetVersionText(), "2046/v2.07  SN:000123456");
    EXPECT_EQ(d05->GetAddressText(), "05@COM3");
    d05->m_baud = 115200;
    EXPECT_EQ(d05->GetAddressBaudText(), "05@COM3/BD_115200");
    CDeviceInfo *d07 = merge(list, device(0x07, "05@COM3", 2, 0x10, 0));
    // The path text runs from the port inwards, the opposite order of an address path such as
    // 07@05@COM3.
    EXPECT_EQ(CDeviceInfo::GetPathText(d07), "[ COM3 ] - [ 05 ] - [ 07 ]");
    EXPECT_EQ(CDeviceInfo::GetPathText(port), "[ COM3 ]");
    EXPECT_EQ(CDeviceInfo::GetConnectionText(d05), "COM3");
    CDeviceInfo net(0, "192.168.0.5:10001", 0);
    EXPECT_EQ(CDeviceInfo::GetConnectionText(&net), "TCP on 192.168.0.5:10001");
    CDeviceInfo *file = list.AddFile("/tmp/saved/conf.defg");
    // File paths are compared without regard to case, and the node keeps the spelling it was first
    // added with.
    EXPECT_EQ(list.AddFile("/TMP/saved/conf.defg"), file);
    file->m_cfgId = 0xAB;
    EXPECT_EQ(CDeviceInfo::GetConnectionText(file), "File: /tmp/saved/conf.defg");
    EXPECT_EQ(file->GetTreeLabel(),
              "conf.defg  0000/v0.00  CFG:000000AB  SN:0  /tmp/saved/conf.defg");
    EXPECT_EQ(CDeviceInfo::GetConnectionText(nullptr), "");

    CDeviceInfo ids(0, "COM1", 0);
    ids.m_cfgId = 0x1234;
    // With the ident words at 0 the id is the configuration id alone; once they are set, all four
    // words are joined, eight hex digits each.
    EXPECT_EQ(ids.GetDescriptionId(), "00001234");
    ids.m_ident1 = 1;
    ids.m_ident2 = 2;
    ids.m_ident3 = 3;
    EXPECT_EQ(ids.GetDescriptionId(), "00001234_00000001_00000002_00000003");
}

TEST(CDeviceIterator, FiltersPickTheirNodes)
{
    CDeviceList list;
    CDeviceInfo *d05 = merge(list, device(0x05, "COM3", 1));
    CDeviceInfo *d07 = merge(list, device(0x07, "05@COM3", 2));
    CDeviceInfo *net = merge(list, new CDeviceInfo(0, "10.0.0.2:10001", 0));
    CDeviceInfo *d21 = merge(list, device(0x21, "10.0.0.2:10001", 3));
    CDeviceInfo *usb = merge(list, new CDeviceInfo(0, "USBDLL", 0));
    CDeviceInfo *file = list.AddFile("/tmp/x.defg");
    CDeviceInfo *root = list.Root();

    auto walk = [&](quint32 filter) {
        std::vector<CDeviceInfo *> out;
        CDeviceIterator it(root, filter);
        while (CDeviceInfo *n = it.Next())
            out.push_back(n);
        return out;
    };
    using V = std::vector<CDeviceInfo *>;
    // A parent comes before its children and a whole branch before the next sibling. The file
    // comes ahead of the ports although it was added last.
    EXPECT_EQ(walk(0), (V{root, file, d05->m_parent, d05, d07, net, d21, usb}));
    EXPECT_EQ(walk(CDeviceIterator::Devices), (V{d05, d07, d21}));
    // USBDLL counts as a network port, COM3 does not.
    EXPECT_EQ(walk(CDeviceIterator::NetworkPorts), (V{net, usb}));
    // Up visits: children before their parents.
    EXPECT_EQ(walk(CDeviceIterator::Up | CDeviceIterator::Devices), (V{d07, d05, d21}));

    d07->m_flags = CDeviceInfo::FlagCopyTarget;
    EXPECT_EQ(walk(4), (V{d07}));
    // Sets the first flag and clears the second on the whole tree, so all eight nodes match; other
    // flags, such as the copy target on d07, stay.
    root->UpdateFlags(CDeviceInfo::FlagNotReported, CDeviceInfo::FlagReported, 0);
    EXPECT_EQ(walk(1).size(), 8u);
    EXPECT_EQ(d07->m_flags, quint32(CDeviceInfo::FlagNotReported | CDeviceInfo::FlagCopyTarget));
    // A walk from inside the tree ends at its start's parent.
    std::vector<CDeviceInfo *> sub;
    CDeviceIterator it(d07, 0);
    while (CDeviceInfo *n = it.Next())
        sub.push_back(n);
    EXPECT_EQ(sub, (V{d07}));
}

TEST(CPathName, SplitsFolderNameAndExtension)
{
    // Only the last dot starts the extension, and a dot in a folder name, as in the next case,
    // starts none.
    CPathName a("C:\\dir\\name.tar.gz");
    EXPECT_EQ(a.m_folder, "C:\\dir\\");
    EXPECT_EQ(a.m_name, "name.tar");
    EXPECT_EQ(a.m_ext, ".gz");
    CPathName b("C:\\dir.x\\name");
    EXPECT_EQ(b.m_ext, "");
    EXPECT_EQ(b.m_name, "name");
    CPathName c("/home/u/conf.DEFG");
    EXPECT_TRUE(c.HasExtension(".defg"));
    EXPECT_EQ(c.GetUrl(), "file:///home/u/conf.DEFG");
    c.m_ext = ".cfg";
    // Changing a part leaves m_path as it was until Rebuild() joins the parts again.
    c.Rebuild();
    EXPECT_EQ(c.m_path, "/home/u/conf.cfg");
}

#ifndef NDEBUG
namespace {
int g_breaches = 0;
struct Breach
{};
// Counts the breach and refuses the lock, so the test never really takes
// two locks out of order (a thread checker would report that rightly).
void countBreach(const OrderedMutex &, const OrderedMutex &)
{
    ++g_breaches;
    throw Breach();
}
} // namespace

TEST(OrderedMutex, DebugBuildsCatchALockTakenOutOfOrder)
{
    // The handler is shared by all mutexes, so the previous one is kept and put back at the end
    // for the tests that follow.
    const auto previous = OrderedMutex::setBreachHandler(&countBreach);
    g_breaches = 0;
    OrderedMutex model(OrderedMutex::Model, "model");
    CDeviceList list;
    {
        std::lock_guard m(model);
        list.GetSelected(); // model before list: allowed
        CDeviceInfo *root = list.Lock();
        list.GetSelected(); // re-entry: allowed
        EXPECT_NE(root, nullptr);
        list.Unlock();
    }
    EXPECT_EQ(g_breaches, 0);
    list.Lock();
    EXPECT_THROW(model.lock(), Breach) << "list before model: a breach";
    // The handler threw before the lock was taken, so there is nothing to unlock on `model`.
    EXPECT_FALSE(model.heldByThisThread());
    list.Unlock();
    EXPECT_EQ(g_breaches, 1);
    OrderedMutex::setBreachHandler(previous);
}
#endif
