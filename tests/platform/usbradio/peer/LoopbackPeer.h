#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A TCP server on 127.0.0.1 (ephemeral port) that runs on a thread of its own
// and answers what it receives: each received chunk goes to the responder,
// whose result is sent back (an echo unless told otherwise). One client at a
// time; a new connection replaces the old one. Tests use it as the device
// behind a virtual USB radio.
class LoopbackPeer
{
public:
    using Bytes = std::vector<uint8_t>;
    using Responder = std::function<Bytes(const Bytes &chunk)>;

    explicit LoopbackPeer(Responder responder = {});
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer &) = delete;
    LoopbackPeer &operator=(const LoopbackPeer &) = delete;

    uint16_t port() const { return m_port; }
    int connections() const;
    Bytes received() const;
    // Closes the client's connection from this side (the device goes away).
    void dropClient();
    // Sends bytes to the client unasked.
    void push(const Bytes &bytes);
    // Waits (on a condition, not a spin) until `count` bytes have arrived.
    bool waitReceived(size_t count, int timeoutMs) const;
    bool waitConnections(int count, int timeoutMs) const;

    // A responder that collects bytes into frames (up to 0xFE) and answers
    // each frame with what `answer` makes of it (nothing when empty).
    static Responder perFrame(std::function<Bytes(const Bytes &frame)> answer);

private:
    void run();
    void wake();

    Responder m_responder;
    int m_listen = -1;
    int m_client = -1;
    int m_wake[2] = {-1, -1};
    uint16_t m_port = 0;
    bool m_stop = false;
    bool m_dropRequested = false;
    Bytes m_outbox;
    int m_connections = 0;
    Bytes m_received;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::thread m_thread;
};
