/*
 * Owns program blocks in order and finds them by name, id or position. The pointers it gives out
 * stay good while other blocks come and go, because each block is its own heap object; they end
 * when that block is removed or replaced, or the list is destroyed.
 */
#include "CCfgBlockList.h"

CCfgBlockList::~CCfgBlockList()
{
    RemoveAll();
}

CCfgBlock *CCfgBlockList::Find(const std::string &name) const
{
    for (const auto &block : m_blocks)
        if (block->name() == name)
            return block.get();
    return nullptr;
}

CCfgBlock *CCfgBlockList::FindById(uint32_t id) const
{
    for (const auto &block : m_blocks)
        if (block->id() == id)
            return block.get();
    return nullptr;
}

CCfgBlock *CCfgBlockList::FindForDevice(const std::string &descriptionName, uint32_t configId) const
{
    if (CCfgBlock *block = Find(descriptionName))
        return block;
    return FindById(configId);
}

CCfgBlock *CCfgBlockList::Add(uint32_t id, const std::string &name, uint32_t tag, uint32_t version)
{
    for (std::size_t i = 0; i < m_blocks.size(); ++i) {
        // Keeps one block per name: a replacement goes to the end, not to the old position, and
        // pointers to the old block end here.
        if (m_blocks[i]->name() == name) {
            m_blocks.erase(m_blocks.begin() + long(i));
            break;
        }
    }
    m_blocks.push_back(std::make_unique<CCfgBlock>(id, name, tag, version));
    return m_blocks.back().get();
}

void CCfgBlockList::RemoveAt(std::size_t i)
{
    if (i < m_blocks.size())
        m_blocks.erase(m_blocks.begin() + long(i));
}

void CCfgBlockList::RemoveAll()
{
    // Last first, as the blocks were handed out in order.
    while (!m_blocks.empty())
        m_blocks.pop_back();
}

CCfgBlock *CCfgBlockList::GetAt(std::size_t i) const
{
    return i < m_blocks.size() ? m_blocks[i].get() : nullptr;
}
