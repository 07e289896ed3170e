#pragma once

#include "RadioConfig.h"
#include "ResetWatch.h"

#include <array>
#include <cstdint>
#include <deque>
#include <limits>

namespace usbradio {

// One virtual radio: a TCP link to its endpoint stands in for the air. Bytes
// sent over the radio go to the endpoint unchanged, bytes from the endpoint
// become received data. The link is made when the radio is selected and made
// again on demand after it was lost.
//
// The radio drops off the USB (is not attached) for its reset delay when the
// device behind it restarts: after a bus reset command went out through it,
// or when the endpoint closed the link. Nothing received is kept across a
// drop-out.
//
// Times are milliseconds of the caller's clock; socket waits are bounded in
// real time (kConnectTimeoutMs, kSendTimeoutMs). Not thread-safe on its own:
// the library holds its lock around every call.
class VirtualRadio
{
public:
    static constexpr int kRegisterCount = 16;
    static constexpr size_t kReceiveCapacity = 64 * 1024;
    static constexpr int kConnectTimeoutMs = 1000;
    static constexpr int kSendTimeoutMs = 1000;
    // A failed connect is not tried again sooner than this, so a poll every
    // few milliseconds does not hammer an endpoint that is down.
    static constexpr int kReconnectPauseMs = 200;

    VirtualRadio(RadioSpec spec, int32_t id, bool allowRemote);
    ~VirtualRadio();
    VirtualRadio(const VirtualRadio &) = delete;
    VirtualRadio &operator=(const VirtualRadio &) = delete;

    const RadioSpec &spec() const { return m_spec; }
    int32_t id() const { return m_id; }

    // Takes a changed configuration line; a changed endpoint drops the link.
    void update(const RadioSpec &spec, bool allowRemote);

    bool attached(int64_t now) const { return now >= m_absentUntil; }
    bool linkUp() const { return m_fd >= 0; }

    // Makes the link when it is down (0, or V7W_RADIO_NOT_RESPONDING).
    int32_t ensureLink(int64_t now);
    // Drops the link and makes it anew.
    int32_t reopenLink(int64_t now);
    void closeLink();

    // Results as the entry points return them.
    int32_t send(const uint8_t *data, int32_t count, int64_t now);
    int32_t available(int64_t now);
    int32_t receive(uint8_t *buffer, int32_t count, int64_t now);
    int32_t getRegister(int32_t number, int32_t *value) const;
    int32_t setRegister(int32_t number, int32_t value);

    // Writes the radio record (V7W_RADIO_RECORD_SIZE bytes).
    void fillRecord(uint8_t *record) const;

    // The converter's answer to a requested rate: the nearest rate it has.
    static int32_t nearestConverterRate(int32_t requested);

private:
    void dropOut(int64_t now);
    void linkLost(int64_t now);
    // Reads what the endpoint sent, up to the receive capacity.
    void pull(int64_t now);

    RadioSpec m_spec;
    int32_t m_id;
    bool m_allowRemote;
    int m_fd = -1;
    std::deque<uint8_t> m_received;
    ResetWatch m_resetWatch;
    std::array<int32_t, kRegisterCount> m_registers{};
    int64_t m_absentUntil = std::numeric_limits<int64_t>::min();
    int64_t m_nextConnect = std::numeric_limits<int64_t>::min();
};

} // namespace usbradio
