#pragma once

// The receive fields of one decoded frame, in the order the bus control keeps
// them. All numbers are byte values 0 to 255; a fresh record is all zero.
struct KelvoRxFields
{
    // The frame began with 0xFD (a command of a bus master). Only the tagged
    // layout sets it.
    bool startIsCommand = false;
    int rxDST = 0;
    int rxSRC = 0;
    // Byte 3 of the frame, whatever the layout (0x32 for a routed frame).
    int rxMSG = 0;
    int rxCMD = 0;
    // The address of the device the message is about: the sender (plain), the
    // device behind the router (routed), 0 (tagged).
    int rxADR = 0;
    int rxERR = 0;
    int rxERR2 = 0;
    bool RxRouting = false;
    // The tagged layout's message-number element ('7') was present.
    bool hasMessageNumber = false;
    int messageNumber = 0;

    bool operator==(const KelvoRxFields &) const = default;
};
