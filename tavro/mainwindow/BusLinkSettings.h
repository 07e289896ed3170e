#pragma once

#include <QtGlobal>

// Settings of the bus link that the main settings loader reads for it
// ([Options] and [Kelvo] keys of the bus control, [MsgCountHandler]). The
// connection side applies them to its bus control and its serial link.
struct BusLinkSettings
{
    bool highBaudrates = false;        // [Options] "highBaudrates"
    bool clearComOnOpen = true;        // [Options] "ClearComOnOpen"
    qint32 txMode = 1;                 // [Options] "TxMode": not 0 writes a frame in one piece
    qint32 comTimeout = 500;           // [Kelvo] "ComTimeout": longest serial write in ms
    quint8 baudrateChangeMode = 1;     // [Kelvo] "BaudrateChangeMode", low byte
    bool pollImmidiateOnReply = false; // [Kelvo] "PollImmidiateOnReply"

    // [MsgCountHandler]: numbered messages and their acknowledgement.
    qint32 msgCountHandler = 1;  // "Handler"
    qint32 msgTimer = 100;       // "MsgTimer", ms
    qint32 msgBurstLen = 10;     // "MsgBurstLen"
    bool msgBurstLenAuto = true; // "MsgBurstLenAuto"
    qint32 maxErrors = 250;      // "MaxErrors"
};
