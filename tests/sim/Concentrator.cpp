/*
 * Sends numbered messages in bursts and repeats them until they are acknowledged. pump() moves
 * messages from m_queue to m_unacked while the burst has room; acknowledge() takes them out there
 * and pumps again, and the resend timer sends what still waits once more. Nothing goes out before
 * both a sender is set and start() was called. Both timers run on the simulator's clock.
 */
#include "Concentrator.h"

#include "KelvoBytes.h"
#include "SimClock.h"

namespace kelvosim {

SimTimer::SimTimer(QObject *context, std::function<void()> action)
    : m_context(context)
    , m_action(std::move(action))
{}

void SimTimer::start(qint64 ms)
{
    // A scheduled call is not withdrawn but outdated: it keeps the generation it was started with.
    // After start(100) and start(50) the first call holds 1, finds 2 and does nothing.
    const quint64 generation = ++m_generation;
    m_active = true;
    m_clock->schedule(ms, m_context, [this, generation] {
        if (generation != m_generation || !m_active)
            return;
        // Cleared before the action runs, because resendAll() starts its timer again and pump()
        // returns while m_pace is active.
        m_active = false;
        m_action();
    });
}

void SimTimer::stop()
{
    ++m_generation;
    m_active = false;
}

Concentrator::Concentrator(const ConcentratorConfig &config, SimClock &clock)
    : m_config(config)
    , m_resendTimer(this, [this] { resendAll(); })
    , m_pace(this, [this] { pump(); })
{
    // SimTimer::start() uses its clock unchecked, so both timers get one before anything can start
    // them.
    setClock(clock);
    // A burst of 0 would stop pump() from ever sending.
    m_config.burstLength = qBound(1, m_config.burstLength, 255);
    for (const NumberedMessage &m : m_config.messages)
        m_queue.push_back(m);
    m_config.messages.clear();
}

void Concentrator::setClock(SimClock &clock)
{
    m_resendTimer.setClock(&clock);
    m_pace.setClock(&clock);
}

void Concentrator::setSender(Sender sender)
{
    m_send = std::move(sender);
}

void Concentrator::start()
{
    m_running = true;
    pump();
    // stop() keeps the unacknowledged messages but ends their timer, and pump() only starts it
    // when it sends something.
    if (!m_unacked.empty() && !m_resendTimer.isActive())
        m_resendTimer.start(m_config.resendMs);
}

void Concentrator::stop()
{
    m_running = false;
    m_resendTimer.stop();
    m_pace.stop();
}

void Concentrator::queue(const NumberedMessage &message)
{
    m_queue.push_back(message);
    pump();
}

void Concentrator::pump()
{
    if (!m_running || !m_send || m_pace.isActive())
        return;
    while (!m_queue.empty() && int(m_unacked.size()) < m_config.burstLength) {
        Pending p;
        p.message = m_queue.front();
        // A message with a number of its own (0 or more) goes out under it and leaves m_next
        // alone.
        p.number = quint8(p.message.number >= 0 ? p.message.number : m_next);
        if (!m_send(p.number, p.message))
            return; // nobody listens yet; try again when a peer appears
        m_queue.pop_front();
        if (p.message.number < 0)
            m_next = m_next >= 255 ? 1 : m_next + 1;
        m_unacked.push_back(p);
        // Each send restarts the time-out, so it counts from the latest message.
        m_resendTimer.start(m_config.resendMs);
        if (m_config.intervalMs > 0) {
            m_pace.start(m_config.intervalMs);
            return;
        }
    }
}

void Concentrator::resendAll()
{
    if (!m_running || !m_send)
        return;
    for (const Pending &p : m_unacked) {
        m_send(p.number, p.message);
        ++m_resent;
    }
    if (!m_unacked.empty())
        m_resendTimer.start(m_config.resendMs);
}

void Concentrator::dropThrough(quint8 number)
{
    for (size_t i = 0; i < m_unacked.size(); ++i) {
        if (m_unacked[i].number == number) {
            // Everything sent before the named message goes too: with 5, 6, 7 waiting, 6 leaves
            // only 7.
            m_unacked.erase(m_unacked.begin(), m_unacked.begin() + qsizetype(i) + 1);
            return;
        }
    }
}

void Concentrator::acknowledge(const QByteArray &data)
{
    m_acks.append(data);
    if (data.isEmpty())
        return;
    const quint8 number = quint8(data[0]);
    if (number == 0 && data.size() == 1) {
        // [0] also acknowledges a message that carried the number 0 (the
        // master takes 0 at any time and then expects 1), so that one is
        // done; the restart numbers what still waits from 1 again.
        dropThrough(0);
        m_next = 1;
        for (Pending &p : m_unacked) {
            p.number = quint8(m_next);
            p.message.number = -1;
            m_next = m_next >= 255 ? 1 : m_next + 1;
        }
        resendAll();
    } else {
        dropThrough(number);
        if (data.size() >= 2 && quint8(data[1]) == kelvo::MessageNumberTag)
            resendAll();
    }
    if (m_unacked.empty())
        m_resendTimer.stop();
    pump();
}

} // namespace kelvosim
