/*
 * Runs the server as one poll loop on its own thread, which accepts, reads, answers and drops the
 * client. Other threads change the shared state under m_mutex (a stop or drop request, bytes to
 * push) and then write to a pipe that ends the poll, so the loop acts on the change at its next
 * pass. Progress goes back through m_changed, on which the waiting methods sleep.
 */
#include "LoopbackPeer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <stdexcept>

LoopbackPeer::LoopbackPeer(Responder responder)
    : m_responder(responder ? std::move(responder) : [](const Bytes &b) { return b; })
{
    m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, so the system picks a free one, which getsockname reads back.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
        listen(m_listen, 4) != 0 ||
        getsockname(m_listen, reinterpret_cast<sockaddr *>(&addr), &len) != 0 ||
        pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("loopback peer: cannot listen");
    m_port = ntohs(addr.sin_port);
    // Started last, since run() uses the sockets and the pipe at once.
    m_thread = std::thread([this] { run(); });
}

LoopbackPeer::~LoopbackPeer()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    wake();
    // Joined before the descriptors are closed, because the loop may still be using them.
    m_thread.join();
    for (int fd : {m_listen, m_client, m_wake[0], m_wake[1]})
        if (fd >= 0)
            close(fd);
}

void LoopbackPeer::wake()
{
    const char c = 1;
    // The pipe does not block: when it is full, a wake-up is already pending and the lost byte
    // does not matter.
    [[maybe_unused]] const ssize_t n = write(m_wake[1], &c, 1);
}

int LoopbackPeer::connections() const
{
    std::lock_guard lock(m_mutex);
    return m_connections;
}

LoopbackPeer::Bytes LoopbackPeer::received() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

void LoopbackPeer::dropClient()
{
    {
        std::lock_guard lock(m_mutex);
        m_dropRequested = true;
    }
    wake();
    // Return once the connection is really gone.
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, std::chrono::seconds(2), [this] { return !m_dropRequested; });
}

void LoopbackPeer::push(const Bytes &bytes)
{
    {
        std::lock_guard lock(m_mutex);
        // With no client connected the bytes stay here and go to the next one.
        m_outbox.insert(m_outbox.end(), bytes.begin(), bytes.end());
    }
    wake();
}

bool LoopbackPeer::waitReceived(size_t count, int timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_received.size() >= count; });
}

bool LoopbackPeer::waitConnections(int count, int timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_connections >= count; });
}

LoopbackPeer::Responder LoopbackPeer::perFrame(std::function<Bytes(const Bytes &frame)> answer)
{
    // Shared by all copies of the returned function and kept between chunks: after FD 01 and then
    // 02 FE FD, answer gets FD 01 02 FE, and the last FD waits for more.
    auto pending = std::make_shared<Bytes>();
    return [pending, answer](const Bytes &chunk) {
        Bytes out;
        for (uint8_t b : chunk) {
            pending->push_back(b);
            if (b == 0xFE) {
                const Bytes reply = answer(*pending);
                out.insert(out.end(), reply.begin(), reply.end());
                pending->clear();
            }
        }
        return out;
    };
}

void LoopbackPeer::run()
{
    for (;;) {
        int client;
        {
            std::lock_guard lock(m_mutex);
            if (m_stop)
                return;
            // The request is also cleared when there is no client, so dropClient() does not wait
            // out its timeout.
            if (m_dropRequested) {
                if (m_client >= 0)
                    close(m_client);
                m_client = -1;
                m_dropRequested = false;
                m_changed.notify_all();
            }
            client = m_client;
            if (client >= 0 && !m_outbox.empty()) {
                (void)send(client, m_outbox.data(), m_outbox.size(), MSG_NOSIGNAL);
                m_outbox.clear();
            }
        }
        pollfd fds[3] = {{m_wake[0], POLLIN, 0}, {m_listen, POLLIN, 0}, {client, POLLIN, 0}};
        if (poll(fds, client >= 0 ? 3 : 2, 1000) < 0)
            continue;
        if (fds[0].revents) {
            char drain[64];
            while (read(m_wake[0], drain, sizeof drain) > 0) {}
        }
        if (fds[1].revents & POLLIN) {
            const int accepted = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (accepted >= 0) {
                std::lock_guard lock(m_mutex);
                if (m_client >= 0)
                    close(m_client);
                m_client = accepted;
                ++m_connections;
                m_changed.notify_all();
            }
            // The local client may now name a closed socket, so the loop starts over and reads
            // m_client again.
            continue;
        }
        if (client >= 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR))) {
            uint8_t buf[4096];
            const ssize_t n = recv(client, buf, sizeof buf, 0);
            if (n <= 0) {
                std::lock_guard lock(m_mutex);
                if (m_client == client) {
                    close(m_client);
                    m_client = -1;
                }
                continue;
            }
            const Bytes chunk(buf, buf + n);
            // Called without the lock, so a responder may itself use locking methods such as
            // received().
            const Bytes reply = m_responder(chunk);
            // Recording and sending share one lock: when waitReceived() sees these bytes, the
            // reply has already been passed to send().
            std::lock_guard lock(m_mutex);
            m_received.insert(m_received.end(), chunk.begin(), chunk.end());
            if (!reply.empty() && m_client == client)
                (void)send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
            m_changed.notify_all();
        }
    }
}
