/*
 * Carries a radio's bytes over a non-blocking TCP socket and turns socket events into the
 * library's result codes. Sending and receiving both pass through ensureLink, which connects on
 * demand and holds off after a failed attempt. Sent bytes also run through the reset watch; a
 * reset command or a lost link ends in dropOut, which closes the socket and may mark the radio
 * absent for a while. Waiting bytes, reset watch and socket belong together, so closeLink clears
 * all three. The `now` passed in drives absence and retry times, while socket waits use the real
 * clock.
 */
#include "VirtualRadio.h"

#include "V7wLib.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace usbradio {

namespace {

// Steady time, so a change of the system time can neither stretch nor cut short a socket wait.
int64_t realMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// IPv4 counts the whole block with top byte 127 (0x7F000001 >> 24 gives 127) as loopback, IPv6 the
// single loopback address. Other families are refused.
bool loopbackAddress(const sockaddr *addr)
{
    if (addr->sa_family == AF_INET) {
        const auto *v4 = reinterpret_cast<const sockaddr_in *>(addr);
        return (ntohl(v4->sin_addr.s_addr) >> 24) == 127;
    }
    if (addr->sa_family == AF_INET6) {
        const auto *v6 = reinterpret_cast<const sockaddr_in6 *>(addr);
        return IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr);
    }
    return false;
}

// Non-blocking connect bounded by `timeoutMs`; -1 on failure.
int connectTo(const sockaddr *addr, socklen_t len, int timeoutMs)
{
    const int fd = socket(addr->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (connect(fd, addr, len) != 0) {
        if (errno != EINPROGRESS) {
            close(fd);
            return -1;
        }
        // The socket turns writable when the connect fails as well as when it succeeds, so
        // SO_ERROR has to tell the two apart. A poll result of 0 means the time ran out.
        pollfd p{fd, POLLOUT, 0};
        int err = 0;
        socklen_t errLen = sizeof err;
        if (poll(&p, 1, timeoutMs) != 1 ||
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &errLen) != 0 || err != 0) {
            close(fd);
            return -1;
        }
    }
    // Without this, short frames could be held back until earlier data is acknowledged. The result
    // is ignored because the link works either way.
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

// The rates a USB-to-serial converter offers on its serial side.
constexpr int32_t kConverterRates[] = {300,   600,   1200,  2400,  4800,   9600,   14400,  19200,
                                       28800, 38400, 57600, 76800, 115200, 230400, 460800, 921600};

} // namespace

VirtualRadio::VirtualRadio(RadioSpec spec, int32_t id, bool allowRemote)
    : m_spec(std::move(spec))
    , m_id(id)
    , m_allowRemote(allowRemote)
{
    // Reads m_spec, not `spec`, which has been moved from by now.
    m_registers[V7W_REGISTER_BAUD_RATE] = m_spec.deviceType == V7W_DEVICE_TYPE_CONVERTER
                                              ? nearestConverterRate(m_spec.baudRate)
                                              : m_spec.baudRate;
}

VirtualRadio::~VirtualRadio()
{
    closeLink();
}

void VirtualRadio::update(const RadioSpec &spec, bool allowRemote)
{
    // Compare before m_spec is overwritten. With the endpoint unchanged, the link and its waiting
    // bytes survive; registers and a running absence are left alone in either case.
    if (spec.host != m_spec.host || spec.port != m_spec.port || allowRemote != m_allowRemote)
        closeLink();
    m_spec = spec;
    m_allowRemote = allowRemote;
}

void VirtualRadio::closeLink()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_received.clear();
    // Otherwise half a frame sent on the old link could be completed by bytes sent on the next
    // one.
    m_resetWatch.clear();
}

int32_t VirtualRadio::ensureLink(int64_t now)
{
    if (m_fd >= 0)
        return V7W_OK;
    // After a failure at 1000, calls before 1200 return here without touching the network.
    if (now < m_nextConnect)
        return V7W_RADIO_NOT_RESPONDING;

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo *found = nullptr;
    const std::string port = std::to_string(m_spec.port);
    if (getaddrinfo(m_spec.host.c_str(), port.c_str(), &hints, &found) == 0) {
        // All addresses of the name share one deadline: if the first uses up 700 ms, 300 ms are
        // left for the rest.
        const int64_t deadline = realMs() + kConnectTimeoutMs;
        for (addrinfo *a = found; a && m_fd < 0; a = a->ai_next) {
            // A name may resolve off the loopback interface even when it
            // reads like a local one; the address decides.
            if (!m_allowRemote && !loopbackAddress(a->ai_addr))
                continue;
            const int64_t left = deadline - realMs();
            if (left <= 0)
                break;
            m_fd = connectTo(a->ai_addr, a->ai_addrlen, static_cast<int>(left));
        }
        freeaddrinfo(found);
    }
    if (m_fd < 0) {
        m_nextConnect = now + kReconnectPauseMs;
        return V7W_RADIO_NOT_RESPONDING;
    }
    m_received.clear();
    m_resetWatch.clear();
    return V7W_OK;
}

int32_t VirtualRadio::reopenLink(int64_t now)
{
    closeLink();
    // The lowest possible time cancels a pending pause, so an explicit reopen tries at once.
    m_nextConnect = std::numeric_limits<int64_t>::min();
    return ensureLink(now);
}

void VirtualRadio::dropOut(int64_t now)
{
    closeLink();
    // With a delay of 1500 at time 5000 the radio is absent up to 6499 and attached again at 6500.
    // Without a delay it stays attached and only loses its link.
    if (m_spec.resetDelayMs > 0)
        m_absentUntil = now + m_spec.resetDelayMs;
    m_nextConnect = std::numeric_limits<int64_t>::min();
}

void VirtualRadio::linkLost(int64_t now)
{
    // The endpoint going away is the device restarting: its radio goes with it.
    dropOut(now);
}

int32_t VirtualRadio::send(const uint8_t *data, int32_t count, int64_t now)
{
    if (count < 0 || (count > 0 && !data))
        return V7W_INVALID_PARAMETER;
    if (const int32_t r = ensureLink(now); r < 0)
        return r;
    const int64_t deadline = realMs() + kSendTimeoutMs;
    int32_t sent = 0;
    while (sent < count) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error; a SIGPIPE would by
        // default end the whole program.
        const ssize_t n = ::send(m_fd, data + sent, static_cast<size_t>(count - sent),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<int32_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const int64_t left = deadline - realMs();
            pollfd p{m_fd, POLLOUT, 0};
            if (left > 0 && poll(&p, 1, static_cast<int>(left)) >= 0)
                continue;
            return V7W_RADIO_NOT_RESPONDING; // the endpoint takes nothing
        }
        // linkLost may set the absence, so attached is asked afterwards: a radio with a reset
        // delay reports not present, one without reports not responding.
        linkLost(now);
        return attached(now) ? V7W_RADIO_NOT_RESPONDING : V7W_RADIO_NOT_PRESENT;
    }
    // feed stands first so that it sees the bytes even without a reset delay; it keeps its state
    // between calls, since a frame may be split over several sends. The count is returned even
    // when the radio drops out here.
    if (m_resetWatch.feed(data, static_cast<size_t>(count)) && m_spec.resetDelayMs > 0)
        dropOut(now);
    return sent;
}

void VirtualRadio::pull(int64_t now)
{
    if (m_fd < 0)
        return;
    uint8_t chunk[4096];
    while (m_received.size() < kReceiveCapacity) {
        // With 65000 bytes waiting, room is 536. The rest stays in the socket, and while the
        // buffer is full a closed link goes unnoticed until the caller takes bytes.
        const size_t room = std::min(sizeof chunk, kReceiveCapacity - m_received.size());
        const ssize_t n = recv(m_fd, chunk, room, MSG_DONTWAIT);
        if (n > 0) {
            m_received.insert(m_received.end(), chunk, chunk + n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        linkLost(now); // closed by the endpoint, or reset
        return;
    }
}

int32_t VirtualRadio::available(int64_t now)
{
    if (const int32_t r = ensureLink(now); r < 0)
        return r;
    // pull can itself lose the link, so both checks below must follow it.
    pull(now);
    if (!attached(now))
        return V7W_RADIO_NOT_PRESENT;
    // The link went down while reading (a radio without drop-out): what was
    // waiting is gone, so a caller that asks for the bytes it was told of must
    // get a failure, not a success with fewer bytes. The next call links again.
    if (m_fd < 0)
        return V7W_RADIO_NOT_RESPONDING;
    return static_cast<int32_t>(m_received.size());
}

int32_t VirtualRadio::receive(uint8_t *buffer, int32_t count, int64_t now)
{
    if (count < 0 || (count > 0 && !buffer))
        return V7W_INVALID_PARAMETER;
    const int32_t waiting = available(now);
    if (waiting < 0)
        return waiting;
    // Asking for more than is waiting gives a short count, 0 when nothing has arrived; the call
    // doesn't wait for data.
    const int32_t n = std::min(count, waiting);
    std::copy_n(m_received.begin(), n, buffer);
    m_received.erase(m_received.begin(), m_received.begin() + n);
    return n;
}

int32_t VirtualRadio::getRegister(int32_t number, int32_t *value) const
{
    if (!value)
        return V7W_INVALID_PARAMETER;
    if (number < 0 || number >= kRegisterCount)
        return V7W_OUT_OF_BOUNDS;
    *value = m_registers[number];
    return V7W_OK;
}

int32_t VirtualRadio::setRegister(int32_t number, int32_t value)
{
    if (number < 0 || number >= kRegisterCount)
        return V7W_OUT_OF_BOUNDS;
    if (number == V7W_REGISTER_BAUD_RATE && m_spec.deviceType == V7W_DEVICE_TYPE_CONVERTER) {
        if (value <= 0)
            return V7W_INVALID_PARAMETER;
        // A request for 10000 is stored, and later read back, as 9600.
        value = nearestConverterRate(value);
    }
    m_registers[number] = value;
    return V7W_OK;
}

int32_t VirtualRadio::nearestConverterRate(int32_t requested)
{
    int32_t best = kConverterRates[0];
    for (int32_t rate : kConverterRates) {
        // 64 bits keep the difference from overflowing for extreme requests. The strict comparison
        // lets the lower rate win a tie: 12000 lies 2400 from both 9600 and 14400 and gives 9600.
        const int64_t d = std::abs(static_cast<int64_t>(rate) - requested);
        if (d < std::abs(static_cast<int64_t>(best) - requested))
            best = rate;
    }
    return best;
}

void VirtualRadio::fillRecord(uint8_t *record) const
{
    // `record` must have room for the full record, as no size is passed. The zeros also end both
    // texts, which are cut to 255 bytes.
    std::memset(record, 0, V7W_RADIO_RECORD_SIZE);
    const uint32_t id = static_cast<uint32_t>(m_id);
    for (int i = 0; i < 4; ++i)
        record[V7W_RADIO_RECORD_ID + i] = static_cast<uint8_t>(id >> (8 * i));
    const uint16_t type = static_cast<uint16_t>(m_spec.deviceType);
    // Low byte first whatever the host's byte order: 8442 is 0x20FA, written as FA 20.
    record[V7W_RADIO_RECORD_DEVICE_TYPE] = static_cast<uint8_t>(type & 0xFF);
    record[V7W_RADIO_RECORD_DEVICE_TYPE + 1] = static_cast<uint8_t>(type >> 8);
    const size_t serial = std::min<size_t>(m_spec.serialNumber.size(), V7W_RADIO_TEXT_MAX);
    std::memcpy(record + V7W_RADIO_RECORD_SERIAL, m_spec.serialNumber.data(), serial);
    const size_t name = std::min<size_t>(m_spec.name.size(), V7W_RADIO_TEXT_MAX);
    std::memcpy(record + V7W_RADIO_RECORD_NAME, m_spec.name.data(), name);
}

} // namespace usbradio
