#pragma once

#include <QByteArray>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace kelvosim {

// A serial-to-Ethernet adapter's discovery side on loopback: a UDP socket on
// 127.0.0.1 (any free port) that answers a datagram equal to `query` with
// `answer`. With forge set it also sends the answer to the asker from a
// second socket (another port), as an intruder on the network would.
class FakeDiscoveryAdapter
{
public:
    FakeDiscoveryAdapter(QByteArray query, QByteArray answer, bool forge = false);
    ~FakeDiscoveryAdapter();
    FakeDiscoveryAdapter(const FakeDiscoveryAdapter &) = delete;
    FakeDiscoveryAdapter &operator=(const FakeDiscoveryAdapter &) = delete;

    quint16 port() const { return m_port; }
    int queries() const { return m_queries.load(); }
    // Datagrams received and handled (answered where they were the query),
    // and answers sent, flood answers included.
    int datagrams() const { return m_datagrams.load(); }
    int answersSent() const { return m_answersSent.load(); }
    // Called on the adapter's thread after each datagram it has handled.
    void setObserver(std::function<void()> observer)
    {
        std::lock_guard lock(m_observerLock);
        m_observer = std::move(observer);
    }
    // Once asked, answers again and again without waiting for the next
    // query (a sender that would keep a search busy).
    void setFlood(bool on) { m_flood.store(on); }
    int floodAnswers() const { return m_floodAnswers.load(); }

private:
    void run();
    void handled();

    QByteArray m_query, m_answer;
    bool m_forge;
    int m_fd = -1, m_forger = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_queries{0};
    std::atomic<bool> m_flood{false};
    std::atomic<int> m_floodAnswers{0};
    std::atomic<int> m_datagrams{0};
    std::atomic<int> m_answersSent{0};
    std::mutex m_observerLock;
    std::function<void()> m_observer;
    std::thread m_thread;
};

} // namespace kelvosim
