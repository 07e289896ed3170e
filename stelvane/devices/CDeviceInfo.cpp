/*
 * Builds, compares, labels and searches the nodes of the device tree. Merge takes a freshly
 * reported node, resolves its port path with FindByAddressPath and uses Compare to decide whether
 * a known node stands for it or it joins the tree as a new one. FindDevice resolves a connection
 * over the same path search. Apart from the cached port kind nothing is locked here, so callers
 * must hold the list lock while they search or change a shared tree.
 */
#include "CDeviceInfo.h"

#include "AddressStrings.h"
#include "CBusNode.h"
#include "CDeviceIterator.h"

namespace {

// High byte in decimal, low byte as two hex digits: 0x010A gives v1.0A. Only the hex part is
// upper-cased, so the v stays small.
QString versionPart(quint16 version)
{
    return QStringLiteral("v%1.%2")
        .arg(version >> 8)
        .arg(QStringLiteral("%1").arg(version & 0xFF, 2, 16, QLatin1Char('0')).toUpper());
}

QString hex2(quint32 value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

QString hex4(quint32 value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

QString hex8(quint32 value)
{
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

// "%04X/v%u.%02X" of type and version.
QString typeVersion(quint32 type, quint16 version)
{
    return hex4(type) + QLatin1Char('/') + versionPart(version);
}

bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

} // namespace

CDeviceInfo::CDeviceInfo(quint8 address, const QString &portName, quint32 baud, CDeviceInfo *parent)
    : m_address(address)
    , m_portName(portName)
    , m_baud(baud)
    , m_parent(parent)
{}

CDeviceInfo::CDeviceInfo(const CDeviceInfo &other)
{
    CopyFrom(other);
}

CDeviceInfo::CDeviceInfo(CBusNode &node, quint32 cfgId, quint32 ident1, quint32 ident2,
                         quint32 ident3, QString *addressBaudText)
    : m_address(node.Address())
    , m_portName(node.Wrapped() ? node.Wrapped()->GetAddressText() : QString())
    , m_baud(node.Wrapped() && node.IsSerial() ? node.GetBaudRate() : 0)
    , m_type(node.deviceType())
    , m_serial(node.serialNumber())
    , m_cfgId(cfgId)
    , m_kind(quint32(node.kind()))
    , m_ident1(ident1)
    , m_ident2(ident2)
    , m_ident3(ident3)
{
    // For a boot loader m_prgVersion stays 0, so the version texts show v0.00 for it.
    if (node.kind() == CBusNode::Application) {
        m_prgVersion = node.applicationVersion();
        m_version2 = node.secondVersion();
    } else {
        // A boot loader reports the program's version first; its hardware
        // version is not kept.
        m_version2 = node.applicationVersion();
    }
    m_iblVersion = node.updaterVersion();
    if (addressBaudText)
        *addressBaudText = GetAddressBaudText();
}

// Does not unlink the node from its parent or the sibling before it; deleting a node that is still
// in a tree leaves their pointers dangling.
CDeviceInfo::~CDeviceInfo()
{
    delete m_firstChild;
    // The following siblings go too; iteratively, so a long chain of ports
    // cannot exhaust the stack.
    CDeviceInfo *next = m_next;
    m_next = nullptr;
    while (next) {
        CDeviceInfo *after = next->m_next;
        // Cut the link first, or deleting this sibling would also free the rest of the chain,
        // which the loop still has to visit.
        next->m_next = nullptr;
        delete next;
        next = after;
    }
}

// Takes ownership and adds at the end, so children keep the order in which they were added. The
// node's own m_next is reset, so siblings still chained to it would be lost.
void CDeviceInfo::AppendChild(CDeviceInfo *node)
{
    node->m_parent = this;
    node->m_next = nullptr;
    CDeviceInfo **link = &m_firstChild;
    while (*link)
        link = &(*link)->m_next;
    *link = node;
}

CDeviceInfo *CDeviceInfo::AddFileEntry(const QString &path)
{
    for (CDeviceInfo *child = m_firstChild; child; child = child->m_next)
        if (child->m_portName.compare(path, Qt::CaseInsensitive) == 0)
            return child;
    auto *entry = new CDeviceInfo(0, path, 0);
    entry->m_kind = KindFile;
    // With no separator both searches give -1 and the whole path is the name. For C:\cfg/a.bin
    // they give 2 and 6, so the name starts at 7: a.bin.
    const qsizetype cut =
        std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    entry->m_displayName = path.mid(cut + 1);
    AppendChild(entry);
    return entry;
}

// Leaves the links, display name, description id and cached port kind alone, so a node already in
// the tree can be refreshed in place while pointers to it stay good.
void CDeviceInfo::CopyFrom(const CDeviceInfo &other)
{
    m_address = other.m_address;
    m_portName = other.m_portName;
    m_baud = other.m_baud;
    m_type = other.m_type;
    m_serial = other.m_serial;
    m_cfgId = other.m_cfgId;
    m_prgVersion = other.m_prgVersion;
    m_version2 = other.m_version2;
    m_iblVersion = other.m_iblVersion;
    m_ident1 = other.m_ident1;
    m_ident2 = other.m_ident2;
    m_ident3 = other.m_ident3;
    m_flags = other.m_flags;
    // A source of unknown kind must not erase a kind already known.
    if (other.m_kind != KindNone)
        m_kind = other.m_kind;
}

int CDeviceInfo::Compare(const CDeviceInfo &other) const
{
    if (m_portName != other.m_portName || m_serial != other.m_serial)
        return Unrelated;
    return int(m_address != other.m_address) + int(m_baud != other.m_baud) +
           int(m_type != other.m_type);
}

// Without ignoreSerial one difference in address, baud or type is tolerated, so a device now at
// 115200 instead of 9600 is still the same. With it all three must match. A different serial
// number or port name gives 127 and fails both ways.
bool CDeviceInfo::IsSameDevice(const CDeviceInfo &other, bool ignoreSerial) const
{
    const int differences = Compare(other);
    return ignoreSerial ? differences == 0 : differences <= 1;
}

QString CDeviceInfo::GetVersionText() const
{
    return typeVersion(m_type, m_prgVersion) +
           QStringLiteral("  SN:%1").arg(m_serial, 9, 10, QLatin1Char('0'));
}

QString CDeviceInfo::GetVersionCfgText() const
{
    return typeVersion(m_type, m_prgVersion) + QStringLiteral("  CFG:") + hex8(m_cfgId) +
           QStringLiteral("  SN:%1").arg(m_serial);
}

QString CDeviceInfo::GetAddressText() const
{
    return hex2(m_address) + QLatin1Char('@') + m_portName;
}

QString CDeviceInfo::GetAddressBaudText() const
{
    if (m_baud == 0)
        return GetAddressText();
    return GetAddressText() + QStringLiteral("/BD_%1").arg(m_baud);
}

QString CDeviceInfo::GetTreeLabel() const
{
    if (IsTopLevel()) {
        if (m_displayName.isEmpty())
            return m_portName;
        return m_portName.leftJustified(6) + QLatin1Char(' ') + m_displayName;
    }
    if (IsDevice())
        return QStringLiteral("ADR ") + hex2(m_address) + QStringLiteral(" : ") +
               typeVersion(m_type, m_prgVersion) + QStringLiteral("  SN:%1").arg(m_serial);
    if (IsFileEntry())
        return m_displayName + QStringLiteral("  ") + GetVersionCfgText() + QStringLiteral("  ") +
               m_portName;
    return QString();
}

QString CDeviceInfo::GetConnectionText(const CDeviceInfo *node)
{
    if (!node)
        return QString();
    if (node->GetPortKind() == addressstrings::KindNetwork)
        return QStringLiteral("TCP on ") + node->m_portName;
    if (node->IsFileEntry())
        return QStringLiteral("File: ") + node->m_portName;
    return node->m_portName;
}

// Climbs from the node to its port, putting each hop in front of the text: device 07 behind 05 on
// COM3 gives [ COM3 ] - [ 05 ] - [ 07 ].
QString CDeviceInfo::GetPathText(const CDeviceInfo *node)
{
    if (!node)
        return QString();
    if (!node->m_parent)
        return QStringLiteral("[ ") + node->m_portName + QStringLiteral(" ]");
    QString text;
    for (const CDeviceInfo *up = node->m_parent; up; up = up->m_parent) {
        if (up->m_parent)
            text.prepend(QStringLiteral(" - [ ") + hex2(up->m_address) + QStringLiteral(" ]"));
        else
            text.prepend(QStringLiteral("[ ") + up->m_portName + QStringLiteral(" ]"));
    }
    return text + QStringLiteral(" - [ ") + hex2(node->m_address) + QStringLiteral(" ]");
}

QString FormatDescriptionId(quint32 cfgId, quint32 ident1, quint32 ident2, quint32 ident3)
{
    // With ident1 at 0 the other two words are left out as well, even when they are set.
    if (ident1 == 0)
        return hex8(cfgId);
    return hex8(cfgId) + QLatin1Char('_') + hex8(ident1) + QLatin1Char('_') + hex8(ident2) +
           QLatin1Char('_') + hex8(ident3);
}

QString CDeviceInfo::GetDescriptionId() const
{
    if (!m_descriptionId.isEmpty())
        return m_descriptionId;
    return FormatDescriptionId(m_cfgId, m_ident1, m_ident2, m_ident3);
}

bool CDeviceInfo::IsOffline() const
{
    return m_portName == QLatin1String(addressstrings::Offline);
}

int CDeviceInfo::GetPortKind() const
{
    std::lock_guard lock(m_kindLock);
    // The cache is tied to the name, so writing m_portName directly also forces a new look-up. The
    // lock is held meanwhile, so other threads asking about this node wait for the result. A
    // negative kind is looked up again each time.
    if (m_kindValue < 0 || m_kindName != m_portName) {
        m_kindName = m_portName;
        m_kindValue = addressstrings::GetAddressKind(m_portName);
    }
    return m_kindValue;
}

void CDeviceInfo::UpdateFlags(quint32 set, quint32 clear, quint32 filter)
{
    CDeviceIterator it(this, filter);
    // Clearing comes before setting, so a bit in both ends up set: flags 0x05 with set 0x02 and
    // clear 0x01 become 0x06. The iterator has already picked its next node, so this change cannot
    // affect that choice.
    while (CDeviceInfo *node = it.Next())
        node->m_flags = set | (node->m_flags & ~clear);
}

CDeviceInfo *FindSiblingByName(const QString &name, CDeviceInfo *first)
{
    for (CDeviceInfo *node = first; node; node = node->m_next)
        if (node->m_portName.compare(name, Qt::CaseInsensitive) == 0)
            return node;
    return nullptr;
}

CDeviceInfo *FindSiblingByAddress(quint8 address, CDeviceInfo *first)
{
    for (CDeviceInfo *node = first; node; node = node->m_next)
        if (node->m_address == address)
            return node;
    return nullptr;
}

// Resolves from the right: 07@05@COM3 first finds COM3 by name, then child 05 under it, then child
// 07 under that. A missing hop gives nullptr.
CDeviceInfo *FindByAddressPath(const QString &path, CDeviceInfo *first)
{
    const qsizetype at = path.indexOf(QLatin1Char('@'));
    if (at < 0)
        return FindSiblingByName(path, first);
    if (path.size() < 3 || !isHexDigit(path[0]) || !isHexDigit(path[1]) ||
        path[2] != QLatin1Char('@'))
        return nullptr;
    CDeviceInfo *holder = FindByAddressPath(path.mid(3), first);
    if (!holder)
        return nullptr;
    return FindSiblingByAddress(quint8(path.left(2).toUInt(nullptr, 16)), holder->m_firstChild);
}

CDeviceInfo *FindDevice(CDeviceInfo *first, const QString &path, quint32 baud, quint8 address)
{
    QString rest = path;
    for (;;) {
        CDeviceInfo *node = FindByAddressPath(rest, first);
        if (node && address != 0) {
            CDeviceInfo *child = FindSiblingByAddress(address, node->m_firstChild);
            // A child with another baud is passed over and the path's own node is tried instead.
            if (child && (child->m_baud == 0 || child->m_baud == baud))
                node = child;
        }
        if (node && (node->m_baud == 0 || node->m_baud == baud))
            return node;
        const qsizetype at = rest.indexOf(QLatin1Char('@'));
        if (at < 0)
            return nullptr;
        // 07@05@COM3 is retried as 05@COM3, then COM3; the loop ends once no @ is left.
        rest = rest.mid(at + 1);
    }
}

CDeviceInfo *Merge(CDeviceInfo **head, CDeviceInfo *node, bool ignoreSerial)
{
    if (CDeviceInfo *parent = FindByAddressPath(node->m_portName, *head)) {
        if (parent->IsSameDevice(*node, ignoreSerial))
            return parent;
        for (CDeviceInfo *child = parent->m_firstChild; child; child = child->m_next) {
            if (child->IsSameDevice(*node, ignoreSerial)) {
                child->CopyFrom(*node);
                return child;
            }
        }
        parent->AppendChild(node);
        return node;
    }
    // The path did not resolve, yet its full text may name a top-level entry: a device behind an
    // unknown hop gets a port called, say, 05@COM3 further down. If nothing matches, link ends at
    // the chain's last null pointer, ready for appending.
    CDeviceInfo **link = head;
    for (; *link; link = &(*link)->m_next) {
        CDeviceInfo *port = *link;
        if (port->m_portName.compare(node->m_portName, Qt::CaseInsensitive) != 0)
            continue;
        if (node->m_address == 0)
            return port;
        CDeviceInfo *firstChild = port->m_firstChild;
        if (!firstChild) {
            port->AppendChild(node);
            return node;
        }
        if (firstChild->IsSameDevice(*node, ignoreSerial)) {
            firstChild->CopyFrom(*node);
            return firstChild;
        }
        // Later children must match exactly; the tolerant test and the refresh apply to the first
        // one only.
        for (CDeviceInfo *child = firstChild->m_next; child; child = child->m_next)
            if (child->IsIdentical(*node))
                return child;
        port->AppendChild(node);
        return node;
    }
    node->m_next = nullptr;
    // A device is not put on the top level itself, so a port node with address and baud 0 is made
    // to hold it.
    if (node->m_address != 0) {
        auto *port = new CDeviceInfo(0, node->m_portName, 0);
        port->AppendChild(node);
        *link = port;
        return node;
    }
    node->m_parent = nullptr;
    *link = node;
    return node;
}
