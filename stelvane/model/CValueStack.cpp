/*
 * Keeps a bounded stack whose failures are recorded in a sticky error word instead of thrown.
 * Reset sets the floor that Pop respects, while RestoreTop limits its argument only at the upper
 * end.
 */
#include "CValueStack.h"

void CValueStack::Reset(uint32_t globals)
{
    m_slots.fill(0);
    m_error = 0;
    if (globals >= SlotCount) {
        globals = SlotCount;
        m_error |= ErrorAccess;
    }
    m_floor = m_top = globals;
}

uint32_t CValueStack::Push(uint32_t n)
{
    // Added in 64 bits so a huge n cannot wrap past the check.
    if (uint64_t(m_top) + n >= SlotCount) {
        m_error |= ErrorAccess;
        return 0;
    }
    const uint32_t first = m_top + 1;
    m_top += n;
    return first;
}

bool CValueStack::Pop(uint32_t n, uint32_t *wasTop)
{
    if (wasTop)
        *wasTop = m_top;
    // With floor 3 and top 5, popping 3 fails and leaves the top at 3.
    if (m_top < m_floor || m_top - m_floor < n) {
        m_top = m_floor;
        m_error |= ErrorAccess;
        return false;
    }
    m_top -= n;
    return true;
}

uint64_t *CValueStack::Slot(long i)
{
    if (i < 1 || i > long(SlotCount)) {
        m_error |= ErrorAccess;
        return nullptr;
    }
    return &m_slots[std::size_t(i)];
}

uint32_t CValueStack::SetTop32(uint32_t value)
{
    if (uint64_t *slot = TopSlot())
        *slot = value;
    return m_error;
}

uint32_t CValueStack::Top32() const
{
    if (m_top < 1 || m_top > SlotCount)
        return 0;
    return uint32_t(m_slots[m_top]);
}

void CValueStack::RestoreTop(uint32_t top)
{
    m_top = top > SlotCount ? SlotCount : top;
}
