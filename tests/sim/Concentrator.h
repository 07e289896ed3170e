#pragma once

#include "SimConfig.h"

#include <QByteArray>
#include <QList>
#include <QObject>

#include <deque>
#include <functional>

namespace kelvosim {

class SimClock;

// A one-shot timer on the simulator's clock: a new start replaces the one
// pending, stop() drops it.
class SimTimer
{
public:
    SimTimer(QObject *context, std::function<void()> action);
    void setClock(SimClock *clock) { m_clock = clock; }
    void start(qint64 ms);
    void stop();
    bool isActive() const { return m_active; }

private:
    QObject *m_context;
    std::function<void()> m_action;
    SimClock *m_clock = nullptr;
    quint64 m_generation = 0;
    bool m_active = false;
};

// The numbered-message mode of a concentrator: it numbers the messages it
// sends on its own (1 to 255, then 1 again), sends at most a burst of them
// before it needs an acknowledgement, and sends what is not acknowledged again.
//
// Acknowledgements (command 0x37, no reply):
// - [n]: every message up to number n arrived; the next burst may go.
// - [n, 0x37]: the same, and the master dropped messages after n (wrong
//   numbers), so the rest goes out again at once.
// - [0]: restart of the numbering; what is not acknowledged is numbered again
//   from 1 and goes out again. A waiting message that carried the number 0
//   counts as acknowledged by it (the master takes 0 at any time).
// An acknowledgement naming no message that is waiting changes nothing.
class Concentrator : public QObject
{
    Q_OBJECT
public:
    // Sends one numbered message; false when no peer could hear it (the
    // message then stays queued).
    using Sender = std::function<bool(quint8 number, const NumberedMessage &message)>;

    // Its resend and pacing timers run on `clock`.
    Concentrator(const ConcentratorConfig &config, SimClock &clock);
    void setClock(SimClock &clock);

    void setSender(Sender sender);
    // Begins sending (the bus calls it once links are open and whenever a
    // peer appears); stop() holds everything back.
    void start();
    void stop();

    void queue(const NumberedMessage &message);
    void acknowledge(const QByteArray &data);

    int burstLength() const { return m_config.burstLength; }
    void setBurstLength(int length) { m_config.burstLength = qBound(1, length, 255); }
    ConcentratorConfig &config() { return m_config; }

    int queuedCount() const { return int(m_queue.size()); }
    // Sent and not yet acknowledged.
    int pendingCount() const { return int(m_unacked.size()); }
    // The data of every acknowledgement received, oldest first.
    const QList<QByteArray> &acknowledgements() const { return m_acks; }
    // Messages sent again (after a time-out, an error mark or a restart).
    int resentCount() const { return m_resent; }
    // The number the next counted message gets.
    int nextNumber() const { return m_next; }

private:
    struct Pending
    {
        quint8 number = 0;
        NumberedMessage message;
    };

    void pump();
    void resendAll();
    void dropThrough(quint8 number);

    ConcentratorConfig m_config;
    Sender m_send;
    bool m_running = false;
    std::deque<NumberedMessage> m_queue;
    std::deque<Pending> m_unacked;
    int m_next = 1;
    int m_resent = 0;
    QList<QByteArray> m_acks;
    SimTimer m_resendTimer;
    SimTimer m_pace;
};

} // namespace kelvosim
