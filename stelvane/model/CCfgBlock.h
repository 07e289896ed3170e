#pragma once

// One description program held in memory, with the chunk tag and version it
// was read under (so a saved file writes it back the same way).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CCfgBlock
{
public:
    CCfgBlock() = default;
    CCfgBlock(uint32_t id, std::string name, uint32_t tag, uint32_t version);

    const std::vector<uint8_t> &data() const { return m_data; }
    std::size_t size() const { return m_data.size(); }
    uint32_t id() const { return m_id; }
    const std::string &name() const { return m_name; }
    uint32_t tag() const { return m_tag; }
    uint32_t version() const { return m_version; }

    void SetData(const uint8_t *bytes, std::size_t n);
    // Grows by n bytes and gives the new space; nothing for n <= 0.
    uint8_t *Append(long n);
    void AppendByte(uint8_t b);

private:
    std::vector<uint8_t> m_data;
    uint32_t m_id = 0;
    std::string m_name;
    uint32_t m_tag = 0;
    uint32_t m_version = 0;
};
