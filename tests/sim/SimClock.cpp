#include "SimClock.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace kelvosim {

namespace {
constexpr double MinScale = 0.001;
constexpr double MaxScale = 1e6;
} // namespace

SimClock::SimClock(QObject *parent)
    : QObject(parent)
{
    m_wall.start();
}

qint64 SimClock::nowMs() const
{
    if (m_manual)
        return m_manualNow;
    return m_offsetMs + qint64(std::llround(double(m_wall.elapsed()) * m_scale));
}

void SimClock::setTimeScale(double scale)
{
    const qint64 now = nowMs();
    m_scale = std::clamp(std::isfinite(scale) ? scale : 1.0, MinScale, MaxScale);
    m_offsetMs = now;
    m_wall.restart();
}

void SimClock::setManual(bool manual)
{
    if (manual == m_manual)
        return;
    const qint64 now = nowMs();
    m_manual = manual;
    m_manualNow = now;
    m_offsetMs = now;
    m_wall.restart();
    if (!manual) {
        // What waited for advance() now waits in real time.
        auto pending = std::move(m_pending);
        m_pending.clear();
        for (auto &[key, p] : pending)
            if (p.context)
                schedule(std::max<qint64>(0, key.first - now), p.context, std::move(p.action));
    }
}

void SimClock::advance(qint64 ms)
{
    if (!m_manual || ms < 0)
        return;
    const qint64 target = m_manualNow + ms;
    // Actions may schedule further actions; those due before the target run
    // in this same call.
    while (!m_pending.empty() && m_pending.begin()->first.first <= target) {
        auto node = m_pending.extract(m_pending.begin());
        m_manualNow = std::max(m_manualNow, node.key().first);
        if (node.mapped().context && node.mapped().action)
            node.mapped().action();
    }
    m_manualNow = target;
}

void SimClock::schedule(qint64 ms, QObject *context, std::function<void()> action)
{
    ms = std::max<qint64>(0, ms);
    if (m_manual) {
        m_pending.emplace(std::make_pair(m_manualNow + ms, m_sequence++),
                          Pending{QPointer<QObject>(context), std::move(action)});
        return;
    }
    const qint64 wallMs = qint64(std::ceil(double(ms) / m_scale));
    if (wallMs <= 0 && ms == 0) {
        // Still through the event loop, as a zero timer would.
        QTimer::singleShot(0, Qt::PreciseTimer, context, std::move(action));
        return;
    }
    QTimer::singleShot(std::chrono::milliseconds(wallMs), Qt::PreciseTimer, context,
                       std::move(action));
}

} // namespace kelvosim
