#pragma once

#include "KelvoComm.h"
#include "SimLink.h"
#include "Simulator.h"

#include <QObject>
#include <QPointer>

#include <chrono>

// Whether anything is still on its way between a bus control and a link of
// the simulator: the control's bytes sent and taken in, counted from when
// the balance is made, against what the link took from the line and gave
// to it since then. settled() holds when the simulator took in (and so
// handled) every byte the control sent, the control took in every byte the
// simulator sent, and the simulator has nothing timed left to do. A test
// clock's `settled` (SteppingClock) where the simulator sits behind a
// socket or a pseudo-terminal: its waits then jump at once, and never
// while an answer is on its way.
class SimLineBalance
{
public:
    SimLineBalance(KelvoComm &dc, kelvosim::Simulator &sim, kelvosim::SimLink &link)
        : m_sim(&sim)
        , m_link(&link)
        , m_linkReceived(link.bytesReceived())
        , m_linkSent(link.bytesSent())
    {
        QObject::connect(&dc, &KelvoComm::ByteSent, &m_context, [this](quint8) { ++m_sent; });
        QObject::connect(&dc, &KelvoComm::BytesSent, &m_context,
                         [this](const QByteArray &b) { m_sent += b.size(); });
        QObject::connect(&dc, &KelvoComm::transportBytesReceived, &m_context,
                         [this](const QByteArray &b) { m_taken += b.size(); });
    }

    bool settled() const
    {
        return m_sim && m_link && m_link->bytesReceived() - m_linkReceived == m_sent &&
               m_link->bytesSent() - m_linkSent == m_taken &&
               !m_sim->clock().actionDueBefore(std::chrono::steady_clock::time_point::max());
    }

private:
    QObject m_context; // the counting connections end with the balance
    QPointer<kelvosim::Simulator> m_sim;
    QPointer<kelvosim::SimLink> m_link;
    qint64 m_linkReceived;
    qint64 m_linkSent;
    qint64 m_sent = 0;
    qint64 m_taken = 0;
};
