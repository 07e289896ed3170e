#pragma once

#include <QByteArray>
#include <QString>

class CommandSender;

// The set-address message (command 4): serial number (4 bytes) and device
// type (2 bytes), each least significant byte first, then the new address.
// The serial number and type come as hexadecimal texts, most significant
// digit first (as the version reply shows them).
namespace SetAddressMessage {

inline constexpr int CmdSetAddress = 4;
inline constexpr int SerialBytes = 4;
inline constexpr int TypeBytes = 2;
// Every device answers bus address 0; the one whose serial number and type
// the message names takes the new address.
inline constexpr int BroadcastAddress = 0;

// The data bytes. A text longer than its field keeps its least significant
// bytes, so the fields never shift into each other.
QByteArray build(const QString &serialNumberHex, const QString &deviceTypeHex, int newAddress);

// frmSetAddress's Ok: the message to address 0 through the reader command
// road; txDST is kept. It does not wait for a reply.
void send(CommandSender &sender, const QString &serialNumberHex, const QString &deviceTypeHex,
          int newAddress);

} // namespace SetAddressMessage
