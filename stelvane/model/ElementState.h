#pragma once

// The state of one input element of the shown page: its value, the value the
// page was prepared with, its range, its text and where its value lives.

#include <cstddef>
#include <cstdint>

struct ElementState
{
    static constexpr unsigned TextChars = 80;

    uint32_t value = 0;
    uint32_t shownValue = 0;
    uint32_t minimum = 0;
    uint32_t maximum = 0;
    char text[TextChars + 1] = {};
    uint8_t invalid = 0;
    uint16_t bindingIndex = 0;
    uint8_t *data = nullptr; // status byte of the area or identification data
    std::size_t dataLength = 0;
    uint16_t bitOffset = 0; // kind 2: routine offset
    uint16_t bitCount = 0;
    uint8_t msbFirst = 0;
    uint32_t kind = 0;

    void SetText(const char *value);
};
