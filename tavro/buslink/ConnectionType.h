#pragma once

// The transports of a bus control, numbered as the program stores them
// (connectionType, [Options] "connectionType"). Unscoped so that callers that
// keep the number (settings, the main window) compare and store it as before.
enum ConnectionType : int {
    ConnectionLoopback = 0, // nothing open: what is sent is received by the control itself
    ConnectionSerial = 1,
    ConnectionTcp = 2,
    ConnectionUdp = 3,
    ConnectionUsb = 4,
};

inline constexpr int ConnectionTypeCount = 5;

// A stored number outside the table counts as nothing open.
constexpr ConnectionType connectionTypeFrom(int number)
{
    return number >= 0 && number < ConnectionTypeCount ? static_cast<ConnectionType>(number)
                                                       : ConnectionLoopback;
}

inline constexpr int connectionTypeNumber(ConnectionType type)
{
    return static_cast<int>(type);
}
