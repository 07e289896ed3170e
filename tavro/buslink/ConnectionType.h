#pragma once

// The kinds of main connection, numbered as they are stored ([Options]
// "connectionType") and as the bus control reports its transport.
enum class ConnectionType : int {
    None = 0, // no transport: the bus control loops its frames back
    Serial = 1,
    Tcp = 2,
    Udp = 3,
    Usb = 4,
};

// A stored number as a connection type; unknown numbers (older or edited
// files) read as None, which opens the COM port like type 1 does.
inline ConnectionType connectionTypeFromNumber(int number)
{
    return number >= 0 && number <= 4 ? static_cast<ConnectionType>(number) : ConnectionType::None;
}

inline int connectionTypeNumber(ConnectionType type)
{
    return static_cast<int>(type);
}
