/*
 * Hands out spans that point straight into its own buffers, so writes through them change the
 * image. Layout must come first, and a later Layout or SetIdentification can leave older spans
 * dangling.
 */
#include "CfgMemoryImage.h"

using namespace descprogram;

void CfgMemoryImage::Layout(const std::vector<MemoryArea> &areas)
{
    m_areas = areas;
    std::size_t size = 0;
    // The extra byte is the status byte: offset 10 with length 4 needs 15 bytes.
    for (const MemoryArea &area : areas)
        size = std::max<std::size_t>(size, std::size_t(area.offset) + area.length + 1);
    // Zeroing also clears every status, so areas start as not loaded.
    m_image.assign(size, 0);
}

void CfgMemoryImage::MarkAllLoaded()
{
    for (const MemoryArea &area : m_areas)
        m_image[area.offset] |= AreaLoaded;
}

void CfgMemoryImage::SetIdentification(const std::vector<uint8_t> &data)
{
    m_identification.assign(1, AreaLoaded);
    m_identification.insert(m_identification.end(), data.begin(), data.end());
}

CfgDataSource::Span CfgMemoryImage::LoadArea(unsigned index, const MemoryArea &area)
{
    // The program's table must be the one the image was laid out for.
    if (index >= m_areas.size() || m_areas[index].offset != area.offset ||
        m_areas[index].length != area.length)
        return {};
    return {m_image.data() + area.offset, area.length};
}

CfgDataSource::Span CfgMemoryImage::Identification()
{
    if (m_identification.empty())
        return {};
    return {m_identification.data(), m_identification.size() - 1};
}
