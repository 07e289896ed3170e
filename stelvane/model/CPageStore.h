#pragma once

// The pages the program has written, by name, held in memory for the view's
// loopback server. The worker writes pages while the server reads them, so
// every access takes the store's lock; a page is replaced whole.

#include <map>
#include <mutex>
#include <optional>
#include <string>

class CPageStore
{
public:
    void Put(const std::string &name, std::string bytes);
    std::optional<std::string> Get(const std::string &name) const;
    // Counts replacements, so a view can tell a rewritten page from the old one.
    unsigned long generation() const;

private:
    mutable std::mutex m_lock;
    std::map<std::string, std::string> m_pages;
    unsigned long m_generation = 0;
};
