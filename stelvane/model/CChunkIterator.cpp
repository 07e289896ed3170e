/*
 * Walks a scanned file's entry tree without recursion and hands out the entries that pass a
 * filter. Next moves on with advance, lets matches test each meeting, and returns an entry only
 * when the file's ValidateEntry accepts it, so a refused one is passed over. m_entry and m_up hold
 * the place in the walk.
 */
#include "CChunkIterator.h"

CChunkIterator::CChunkIterator(CChunkFile &file, quint32 flags, quint32 tag)
    : m_file(file)
    , m_flags(completeFlags(flags))
    , m_tag(tag)
{}

quint32 CChunkIterator::completeFlags(quint32 flags)
{
    if ((flags & 0xFFFFFF00u) == 0)
        flags += 0x01FFFF00u;
    if ((flags & 0x0F000000u) == 0)
        flags += Down;
    if ((flags & 0x00FF0000u) == 0)
        flags |= 0x00FF0000u;
    if ((flags & 0x0000FF00u) == 0)
        flags |= 0x0000FF00u;
    return flags;
}

// One step of the walk; false at its end.
bool CChunkIterator::advance()
{
    if (!m_started) {
        m_started = true;
        m_entry = m_file.GetEntry(1);
        m_up = false;
        return m_entry != nullptr;
    }
    if (!m_entry)
        return false;
    if (!m_up) {
        if ((m_flags & (Down | Up)) && m_entry->firstChild)
            m_entry = m_entry->firstChild;
        else
            m_up = true;
        return true;
    }
    if (m_entry->next) {
        m_entry = m_entry->next;
        m_up = false;
        return true;
    }
    // m_up stays true, so the parent is now met on the way up. Container A with chunks B and C
    // gives A down, B down, B up, C down, C up, A up.
    m_entry = m_entry->parent;
    return m_entry != nullptr;
}

bool CChunkIterator::matches() const
{
    if (m_tag != 0 && m_entry->tag != m_tag)
        return false;
    const quint32 direction = m_flags & (m_up ? Up : Down);
    const bool container = m_entry->parent == nullptr;
    const quint32 kind = m_flags & (container ? Containers : Chunks);
    const quint32 mask = m_flags & 0xFFu;
    const bool type = mask == 0 || (m_entry->type & mask) != 0;
    return direction != 0 && (m_flags & 0x00FF0000u) != 0 && kind != 0 && type;
}

ChunkEntry *CChunkIterator::Next()
{
    while (advance()) {
        if (matches()) {
            if (ChunkEntry *entry = m_file.ValidateEntry(m_entry))
                return entry;
        }
    }
    return nullptr;
}
