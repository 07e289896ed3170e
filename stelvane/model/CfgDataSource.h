#pragma once

// Where bound values live: the memory areas of the configuration image and
// the identification data. The configuration model implements it (loading an
// area from the device when it is not loaded yet); CfgMemoryImage is the plain
// in-memory form.

#include "DescProgram.h"

#include <cstddef>
#include <cstdint>

class CfgDataSource
{
public:
    // A status byte (bit 0 loaded, bit 1 modified) followed by length data bytes.
    struct Span
    {
        uint8_t *status = nullptr;
        std::size_t length = 0;
    };

    virtual ~CfgDataSource() = default;
    // The area with this index of the program's table, loaded when it is not
    // loaded yet; status none when it does not exist.
    virtual Span LoadArea(unsigned index, const descprogram::MemoryArea &area) = 0;
    // The identification data, fetched when it is empty.
    virtual Span Identification() = 0;
};
