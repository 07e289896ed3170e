#pragma once

// The seam through which the configuration model reaches a device: one bus
// transaction (a request, then its reply) on the worker's connected link. The
// worker implements it; tests plug in a fake or a link to the simulator.

#include <cstddef>
#include <cstdint>

struct TransactRequest
{
    static constexpr uint32_t DefaultTimeoutMs = 3000;

    // The command code followed by its data.
    const uint8_t *request = nullptr;
    std::size_t requestLength = 0;
    // The reply's data (without the command code); received is set by the call.
    uint8_t *reply = nullptr;
    std::size_t replyCapacity = 0;
    std::size_t received = 0;
    uint32_t timeoutMs = DefaultTimeoutMs;
    // The reply's status byte; stays 1 when no reply came.
    uint32_t status = 1;
};

class Transact
{
public:
    virtual ~Transact() = default;
    // Whether a link to the bus is open.
    virtual bool LinkConnected() const = 0;
    // Sends the request and waits for its reply; false when nothing was sent
    // or no reply came (time-out, cancellation, lost link).
    virtual bool Exchange(TransactRequest &request) = 0;
};
