#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <mutex>

class CBusNode;

// One node of the device list: the root (" OFFLINE"), a port, a device found
// on a port or behind another device, or an opened configuration file. Nodes
// form one tree through intrusive links; a node owns its first child and its
// next sibling, so destroying a node destroys its subtree and its following
// siblings. Nodes are never freed while the program runs, so pointers to
// them may be kept in tree items, pages and jobs.
class CDeviceInfo
{
public:
    enum Kind : quint32 {
        KindNone = 0,
        KindApplication = 1,
        KindBootLoader = 2,
        KindBootLoaderNoApplication = 3,
        KindFile = 4,
    };
    enum Flag : quint32 {
        FlagNotReported = 0x01,
        FlagReported = 0x02,
        FlagCopyTarget = 0x04,
        FlagCopyPath = 0x08,
    };
    // Compare's answer for nodes that are not the same device at all.
    static constexpr int Unrelated = 127;

    CDeviceInfo(quint8 address, const QString &portName, quint32 baud,
                CDeviceInfo *parent = nullptr);
    // What CopyFrom copies, nothing else.
    CDeviceInfo(const CDeviceInfo &other);
    // A device after identification: address, port path, baud (0 when the
    // port has none), type, serial and kind from the bus node, and the four
    // identity words read from the device. *addressBaudText, when given,
    // receives GetAddressBaudText.
    CDeviceInfo(CBusNode &node, quint32 cfgId, quint32 ident1, quint32 ident2, quint32 ident3,
                QString *addressBaudText = nullptr);
    CDeviceInfo &operator=(const CDeviceInfo &) = delete;
    virtual ~CDeviceInfo();

    void AppendChild(CDeviceInfo *node);
    // The root's file entry for a path (case-insensitive), added when missing.
    CDeviceInfo *AddFileEntry(const QString &path);
    void CopyFrom(const CDeviceInfo &other);

    // 127 when port names (case-sensitive) or serial numbers differ, else the
    // number of differences among address, baud and type.
    int Compare(const CDeviceInfo &other) const;
    bool IsSameDevice(const CDeviceInfo &other, bool ignoreSerial) const;
    bool IsIdentical(const CDeviceInfo &other) const { return Compare(other) == 0; }

    QString GetVersionText() const;
    QString GetVersionCfgText() const;
    QString GetAddressText() const;
    QString GetAddressBaudText() const;
    QString GetTreeLabel() const;
    QString GetDescriptionId() const;
    static QString GetConnectionText(const CDeviceInfo *node);
    static QString GetPathText(const CDeviceInfo *node);

    QString GetPortName() const { return m_portName; }
    QString GetDisplayName() const { return m_displayName; }
    void SetPortName(const QString &name) { m_portName = name; }

    bool IsTopLevel() const { return m_parent == nullptr; }
    bool HasIdentity() const { return m_serial != 0 || m_cfgId != 0 || m_type != 0; }
    bool IsOffline() const;
    bool IsFileEntry() const { return m_kind == KindFile; }
    bool IsDevice() const { return m_parent && !IsOffline() && !IsFileEntry(); }
    // The kind of the port name (a host name is looked up once per name, as
    // the look-up may take a while; the user interface asks often).
    int GetPortKind() const;
    bool IsSerialNode() const { return GetPortKind() == 1; }
    bool IsNetworkNode() const { return GetPortKind() == 2; }
    bool IsUsbNode() const { return GetPortKind() == 3; }
    bool IsSerialDevice() const { return IsSerialNode() && IsDevice(); }

    // For every node the iterator yields with `filter` from this node on:
    // flags := set | (flags & ~clear).
    void UpdateFlags(quint32 set, quint32 clear, quint32 filter);

    quint8 m_address = 0;
    QString m_portName;
    QString m_displayName;
    quint32 m_baud = 0;
    quint32 m_type = 0;
    quint32 m_serial = 0;
    quint32 m_cfgId = 0;
    quint16 m_prgVersion = 0;
    quint16 m_version2 = 0;
    quint16 m_iblVersion = 0;
    quint32 m_kind = KindNone;
    quint32 m_ident1 = 0, m_ident2 = 0, m_ident3 = 0;
    CDeviceInfo *m_next = nullptr;
    CDeviceInfo *m_parent = nullptr;
    CDeviceInfo *m_firstChild = nullptr;
    quint32 m_flags = 0;
    QString m_descriptionId;

private:
    mutable std::mutex m_kindLock;
    mutable QString m_kindName;
    mutable int m_kindValue = -1;
};

// Over a chain of siblings; none of them locks (callers hold the list lock).
CDeviceInfo *FindSiblingByName(const QString &name, CDeviceInfo *first);
CDeviceInfo *FindSiblingByAddress(quint8 address, CDeviceInfo *first);
// An address path: "HH@" per hop, then the port name (07@05@COM3).
CDeviceInfo *FindByAddressPath(const QString &path, CDeviceInfo *first);
// The node for a connection: the path's node, or its child at `address`,
// when its baud is 0 or `baud`; else the same with the first hop dropped.
CDeviceInfo *FindDevice(CDeviceInfo *first, const QString &path, quint32 baud, quint8 address);
// Inserts a reported node into the tree whose top-level chain starts at
// *head, or finds the node it stands for; the node kept. When that is not
// `node`, the caller deletes `node`.
CDeviceInfo *Merge(CDeviceInfo **head, CDeviceInfo *node, bool ignoreSerial);
QString FormatDescriptionId(quint32 cfgId, quint32 ident1, quint32 ident2, quint32 ident3);
