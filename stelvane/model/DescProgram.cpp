#include "DescProgram.h"

#include <cstdio>

namespace descprogram {

const char *const DefaultProgramName = "00000000";

const std::vector<uint8_t> &defaultProgram()
{
    static const std::vector<uint8_t> program = {
        // 0: header, L0 159, format 3, configuration id 0
        0x01, 0x00, 0x9F, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00,
        // 9: one memory area, table at 13 + 31 = 44
        0x00, 0x01, 0x00, 0x1F,
        // 13: four bindings, table at 17 + 33 = 50
        0x00, 0x04, 0x00, 0x21,
        // 17: no globals, reserved 1, first code byte at 23 + 51 = 74
        0x00, 0x00, 0x00, 0x01, 0x00, 0x33,
        // 23: title
        20, 'u', 'n', 'k', 'n', 'o', 'w', 'n', ' ', 'K', 'e', 'l', 'v', 'o', ' ', 'd', 'e', 'v',
        'i', 'c', 'e',
        // 44: memory area 0: id 0xFF, no flags, offset 0, length 0
        0xFF, 0x00, 0x00, 0x00, 0x00, 0x00,
        // 50: bindings into the identification data, least significant bit first
        0x00, 0x01, 0x00, 0x00, 0x00, 0x20, // serial number, bits 0-31
        0x00, 0x01, 0x00, 0x20, 0x00, 0x10, // device type, bits 32-47
        0x00, 0x01, 0x00, 0x30, 0x00, 0x10, // software version, bits 48-63
        0x00, 0x01, 0x00, 0x40, 0x00, 0x10, // hardware/boot loader version, bits 64-79
        // 74: summary page, length 85
        0x14, 0x00, 0x55, 7, 'S', 'u', 'm', 'm', 'a', 'r', 'y',
        // 85: section
        0x05, 14, 'U', 'n', 'k', 'n', 'o', 'w', 'n', ' ', 'd', 'e', 'v', 'i', 'c', 'e',
        // 101: number, width 12, binding 0, 0 to 0xFFFFFFFF
        0x07, 12, 0x00, 0x00, 14, 'S', 'e', 'r', 'i', 'a', 'l', ' ', 'n', 'u', 'm', 'b', 'e', 'r',
        ' ', 0x00, 0x9F,
        // 122: hexadecimal number, width 7, binding 1, 0 to 0xFFFF
        0x08, 7, 0x00, 0x01, 6, 'D', 'e', 'v', 'i', 'c', 'e', 0x00, 0x8F,
        // 135: group
        0x10, 7, 'V', 'e', 'r', 's', 'i', 'o', 'n',
        // 144: hexadecimal versions
        0x0B, 0x00, 0x02, 3, 'S', 'W', ' ',
        // 151
        0x0B, 0x00, 0x03, 6, 'H', 'W', '/', 'B', 'L', ' ',
        // 161: group end, 162: end marker
        0x12, 0x15};
    return program;
}

std::string descriptionName(uint32_t configId, uint32_t fileLength, uint32_t fileChecksum,
                            uint32_t fileTime)
{
    char text[40];
    std::snprintf(text, sizeof text, "%08X_%08X_%08X_%08X", unsigned(configId),
                  unsigned(fileLength), unsigned(fileChecksum), unsigned(fileTime));
    return text;
}

} // namespace descprogram
