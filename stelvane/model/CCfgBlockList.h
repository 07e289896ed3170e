#pragma once

// The program blocks a configuration model knows, in order; block 0 is taken
// when no other is chosen.

#include "CCfgBlock.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CCfgBlockList
{
public:
    CCfgBlockList() = default;
    ~CCfgBlockList();
    CCfgBlockList(const CCfgBlockList &) = delete;
    CCfgBlockList &operator=(const CCfgBlockList &) = delete;

    // Exact, case-sensitive name; the first match.
    CCfgBlock *Find(const std::string &name) const;
    CCfgBlock *FindById(uint32_t id) const;
    // The device's description name first, then its configuration id.
    CCfgBlock *FindForDevice(const std::string &descriptionName, uint32_t configId) const;
    // Creates a block, drops one already listed under the same name, appends.
    CCfgBlock *Add(uint32_t id, const std::string &name, uint32_t tag, uint32_t version);
    void RemoveAt(std::size_t i);
    void RemoveAll();
    CCfgBlock *GetAt(std::size_t i) const;
    std::size_t GetCount() const { return m_blocks.size(); }

private:
    std::vector<std::unique_ptr<CCfgBlock>> m_blocks;
};
