#include "SimLink.h"

#include <algorithm>

namespace kelvosim {

SimLink::SimLink(const LinkConfig &config, QObject *parent)
    : QObject(parent)
    , m_config(config)
{}

bool SimLink::hasPeer(int peer) const
{
    const std::vector<int> all = peers();
    return std::find(all.begin(), all.end(), peer) != all.end();
}

} // namespace kelvosim
