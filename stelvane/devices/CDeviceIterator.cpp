/*
 * Walks the device tree without a stack, using only the parent, child and sibling links plus a
 * direction flag. Start and Next leave m_node on the next visit that Matches accepts, or null at
 * the end, so nodes must not be removed during a walk.
 */
#include "CDeviceIterator.h"

#include "AddressStrings.h"
#include "CDeviceInfo.h"

namespace {

// A group without bits accepts all its choices, except direction, which falls back to down:
// 0x30600 becomes 0x01030600.
quint32 normalised(quint32 filter)
{
    if ((filter & (CDeviceIterator::Down | CDeviceIterator::Up)) == 0)
        filter |= CDeviceIterator::Down;
    if ((filter & 0x00FF0000) == 0)
        filter |= 0x00FF0000;
    if ((filter & 0x0000FF00) == 0)
        filter |= 0x0000FF00;
    return filter;
}

} // namespace

bool CDeviceIterator::Matches(const CDeviceInfo &node, bool down, quint32 filter)
{
    filter = normalised(filter);
    const bool direction = down ? ((filter & Down) || !(filter & Up)) : (filter & Up) != 0;
    if (!direction)
        return false;

    const QString &name = node.m_portName;
    const bool blank = name.isEmpty() || name.startsWith(QLatin1Char(' '));
    const bool serial =
        !addressstrings::IsComPortName(addressstrings::SkipAddressPrefixes(name)).isEmpty();
    const bool nameClass = ((filter & SerialName) && serial) ||
                           ((filter & OtherName) && !serial && !blank && !node.IsFileEntry()) ||
                           ((filter & FileOrBlank) && (node.IsFileEntry() || blank));
    if (!nameClass)
        return false;

    const bool device = node.m_type != 0 ? (filter & WithType) != 0 : (filter & NoType) != 0;
    if (!device)
        return false;
    const quint32 mask = filter & FlagMask;
    return mask == 0 || (node.m_flags & mask) != 0;
}

void CDeviceIterator::Start(CDeviceInfo *first, quint32 filter)
{
    m_start = first;
    m_node = first;
    m_down = true;
    m_filter = filter;
    seek();
}

CDeviceInfo *CDeviceIterator::Next()
{
    CDeviceInfo *node = m_node;
    if (node) {
        // Moves on before returning, so the caller may change this node's flags without affecting
        // the next pick.
        advance();
        seek();
    }
    return node;
}

void CDeviceIterator::seek()
{
    while (m_node && !Matches(*m_node, m_down, m_filter))
        advance();
}

void CDeviceIterator::advance()
{
    if (!m_node)
        return;
    if (m_down) {
        if (m_node->m_firstChild)
            m_node = m_node->m_firstChild;
        else
            m_down = false; // the same node on the way up
        return;
    }
    if (m_node->m_next) {
        m_node = m_node->m_next;
        m_down = true;
        return;
    }
    CDeviceInfo *parent = m_node->m_parent;
    // For a top-level start both parents are null, which ends the walk too. Elsewhere the start
    // node's later siblings are covered, but its parent is not visited.
    if (parent == m_start->m_parent)
        m_node = nullptr;
    else
        m_node = parent; // still on the way up
}
