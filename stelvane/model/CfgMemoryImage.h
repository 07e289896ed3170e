#pragma once

// A configuration image held in memory: each memory area takes its length + 1
// bytes from its offset, a status byte followed by the data. Nothing is
// fetched from a device; areas count as loaded when their status says so.

#include "CfgDataSource.h"

#include <vector>

class CfgMemoryImage : public CfgDataSource
{
public:
    // Lays the image out for these areas. It is as long as the highest end of
    // any area, so an area table that is not sorted by offset cannot make an
    // area reach past the image.
    void Layout(const std::vector<descprogram::MemoryArea> &areas);
    // Marks every area loaded.
    void MarkAllLoaded();

    std::vector<uint8_t> &image() { return m_image; }
    // The identification data without its status byte (loaded when set).
    void SetIdentification(const std::vector<uint8_t> &data);

    Span LoadArea(unsigned index, const descprogram::MemoryArea &area) override;
    Span Identification() override;

private:
    std::vector<descprogram::MemoryArea> m_areas;
    std::vector<uint8_t> m_image;
    std::vector<uint8_t> m_identification; // status byte, then the data
};
