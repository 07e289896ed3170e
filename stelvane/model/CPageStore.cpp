/*
 * Keeps the pages under one mutex: Put stores a whole page, and Get returns a copy, so a reader's
 * bytes survive a later Put.
 */
#include "CPageStore.h"

void CPageStore::Put(const std::string &name, std::string bytes)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_pages[name] = std::move(bytes);
    ++m_generation;
}

std::optional<std::string> CPageStore::Get(const std::string &name) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const auto it = m_pages.find(name);
    if (it == m_pages.end())
        return std::nullopt;
    return it->second;
}

unsigned long CPageStore::generation() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_generation;
}
