#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

#include <netinet/in.h>

// Device address strings: zero or more groups "%02X@" (the device's bus
// address first, then the routers it is reached through) and the port part:
// a COM port name, "USBDLL", a network address (IP or host name with an
// optional ":port", or a MAC address), a file path, or " OFFLINE".
namespace addressstrings {

enum AddressKind {
    KindNone = 0,
    KindComPort = 1,
    KindNetwork = 2,
    KindUsbRadio = 3,
    KindMac = 4,
    KindPath = 5,
};

inline constexpr char Offline[] = " OFFLINE";
inline constexpr char UsbRadioHost[] = "USBDLL";
// The TCP port of a network address without one.
inline constexpr quint16 DefaultTcpPort = 2101;
// ":" and at most five digits.
inline constexpr int MaxPortSuffix = 6;
// What the operator is told of a text that is no host and port, or whose
// host does not resolve.
inline constexpr char BadHostText[] = "'%1' is not a valid Hostname";

QString SkipAddressPrefixes(const QString &text);
// The port part when it is "COM" (any case) and 1 to 3 digits, else empty.
QString IsComPortName(const QString &text);
// Empty, or ':' and a port 1..65535 in decimal digits: the one rule for the
// part behind a host, so "host:" is no address.
bool IsPortSuffix(const QString &text);
QString GetIpAddress(const QString &text);
QString GetMacAddress(const QString &text);
QString GetPathPart(const QString &text);
// The kind by the text's form alone: a host name is never looked up here
// (the device list and the menus ask under locks and on the UI thread).
int GetAddressKind(const QString &text);
// "host[:port]" by its form: a dotted address, "USBDLL" or a well-formed
// host name, and a port 1..65535 when given. Digits alone ("2101") are
// neither address nor name. The text is read whole: a blank and whatever
// follows it ("7 ", "1.2.3.4 foo") make it no address. Resolves nothing.
bool IsHostPort(const QString &text);
// Whether a connection can be made on the text, by its form: its kind is a
// COM port, a network address, the USB radio or a MAC address (a path, or
// a text of no kind, names none).
bool NamesConnection(const QString &text);
// A device address with nothing behind it ("3F@", "01@3F@"): the stored port,
// as Tavro hands over a connection it cannot share.
bool NamesStoredPort(const QString &text);

struct HostPort
{
    QString host;
    quint16 port = 0; // 0: none given
    sockaddr_in address{};
};

// Looks a host name up (IPv4): true with the address when it resolves. It
// may block for as long as the name server takes.
using HostResolver = std::function<bool(const QString &host, in_addr *address)>;
// The system's resolver (getaddrinfo).
bool ResolveWithSystem(const QString &host, in_addr *address);

// "USBDLL" (any case) as the host, with or without a port: the USB radio.
// By the form alone.
bool IsUsbRadioHost(const QString &text);

// Host up to the first ':'; the rest passes IsPortSuffix (a port 1..65535
// when given, none without the ':'). The host is a dotted address or a name that resolves (IPv4,
// through `resolve`, the system's resolver when empty); "USBDLL" passes
// without a lookup. May block while a name is resolved: only where a
// connection is opened, on the worker, once per open.
bool ParseHostPort(const QString &text, HostPort *out, const HostResolver &resolve = {});

} // namespace addressstrings
