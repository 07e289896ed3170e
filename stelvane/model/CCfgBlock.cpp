/*
 * Holds one program's bytes in a buffer that can be replaced or grown, beside the fields that
 * identify it.
 */
#include "CCfgBlock.h"

#include <utility>

CCfgBlock::CCfgBlock(uint32_t id, std::string name, uint32_t tag, uint32_t version)
    : m_id(id)
    , m_name(std::move(name))
    , m_tag(tag)
    , m_version(version)
{}

void CCfgBlock::SetData(const uint8_t *bytes, std::size_t n)
{
    m_data.assign(bytes, bytes + n);
}

uint8_t *CCfgBlock::Append(long n)
{
    if (n <= 0)
        return nullptr;
    const std::size_t old = m_data.size();
    // The new bytes are zero; the returned pointer lasts only until the buffer next grows.
    m_data.resize(old + std::size_t(n));
    return m_data.data() + old;
}

void CCfgBlock::AppendByte(uint8_t b)
{
    m_data.push_back(b);
}
