#pragma once

#include <QString>
#include <QtGlobal>

#include <cstddef>

// The UDP discovery of the serial-to-Ethernet adapters: the two queries and
// the reading of an answer. An answer is read only within its own bytes; its
// texts go into the adapter's entry and nowhere else.
namespace discovery {

enum class Protocol { None, Lantronix, Digi };

constexpr quint16 LantronixPort = 30718;
constexpr quint16 DigiPort = 2362;
constexpr const char *LantronixDevicePort = ":10001";
constexpr const char *DigiDevicePort = ":2101";
// Answers of this many bytes or more are not read.
constexpr std::size_t MaxReply = 1000;

// The query bytes of a protocol (4 and 14 bytes).
const quint8 *Query(Protocol protocol, std::size_t *length);

// What an answer says about the adapter.
struct Adapter
{
    Protocol protocol = Protocol::None;
    QString text; // empty: not an adapter this program knows
    quint16 version = 0;
    QString displayName;
    QString portSuffix; // appended to the adapter's address
};

// The protocol an answer's first four bytes name (None for anything else).
Protocol ProtocolOf(const quint8 *bytes, std::size_t length);
Adapter ParseReply(const quint8 *bytes, std::size_t length);

} // namespace discovery
