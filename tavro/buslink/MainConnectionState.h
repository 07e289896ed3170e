#pragma once

#include "ConnectionType.h"

#include <QString>

// The state of the main window's connection, under the names the rest of the
// program reads it by. One instance, held by the connection handling
// (MainConnection); the other parts read it there.
struct MainConnectionState
{
    // The main connection is open. The bus control sends over TCP, UDP and
    // USB only while it is set.
    bool connectionOpen = false;
    // Which kind the next open uses, also while closed ([Options]
    // "connectionType", default 1).
    ConnectionType connectionType = ConnectionSerial;
    // The port label while open: "COM3", "TCP", "UDP", "USB:1".
    QString portLabelText;
    QString portToolTip;
    // The port label's tooltip while closed ("COM3 disabled"); it keeps the
    // value of the last successful connect.
    QString portClosedToolTip;
    // Bytes shown from the auxiliary port carry millisecond stamps.
    bool auxTimestamps = false;

    // COM number of the main connection (set when a COM port opens).
    int comportIndex = 0;
    // COM number opened at start ([Options] "port", or "-c").
    int startComPort = 1;
    // COM number of the auxiliary port opened at start ([Options] "auxPort").
    int startAuxPort = 0;
    // COM number the auxiliary port is open on, -1 when none.
    int auxComportIndex = -1;
    // The start connection has been made (lives for the whole run).
    bool connectedOnce = false;

    // Bus protocol over the bus control (true) or the ASCII protocol over the
    // plain serial port ([Options] "Kelvo").
    bool busMode = true;
};
