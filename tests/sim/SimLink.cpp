/*
 * Keeps the byte totals for a link of whatever kind and passes the same numbers to the shared time
 * when one is set.
 */
#include "SimLink.h"

#include "SharedTime.h"

#include <algorithm>

namespace kelvosim {

SimLink::SimLink(const LinkConfig &config, QObject *parent)
    : QObject(parent)
    , m_config(config)
{
    // Connected first, so it counts before anything handles the bytes.
    connect(this, &SimLink::received, this, [this](int, const QByteArray &bytes) {
        m_bytesReceived += bytes.size();
        if (m_time)
            m_time->simulatorRead(bytes.size());
    });
}

void SimLink::countSent(qint64 count)
{
    m_bytesSent += count;
    if (m_time)
        m_time->simulatorWrote(count);
}

bool SimLink::hasPeer(int peer) const
{
    // Held in a local because peers() returns by value: begin and end must come from one copy.
    const std::vector<int> all = peers();
    return std::find(all.begin(), all.end(), peer) != all.end();
}

} // namespace kelvosim
