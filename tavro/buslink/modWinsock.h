#pragma once

#include <QString>

// Socket state numbers as the program shows them.
class modWinsock
{
public:
    static constexpr int Closed = 0;
    static constexpr int Open = 1;
    static constexpr int Listening = 2;
    static constexpr int ConnectionPending = 3;
    static constexpr int ResolvingHost = 4;
    static constexpr int HostResolved = 5;
    static constexpr int Connecting = 6;
    static constexpr int Connected = 7;
    static constexpr int Closing = 8;
    static constexpr int Error = 9;

    // "(7)Connected": the number in parentheses followed directly by the
    // state's name; an unknown number is named "???".
    static QString winsockStateText(int state);

    // This machine's first IPv4 address that is not loopback (127.0.0.1
    // when it has none): what an unbound socket or a listener on every
    // address shows as its local address.
    static QString machineAddress();
};
