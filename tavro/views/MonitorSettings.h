#pragma once

#include <QtGlobal>

// The monitor's settings ([Options] and [Monitor]); the main settings loader
// fills them, the popups toggle them.
struct MonitorSettings
{
    static constexpr qint32 DefaultMaxLen = 10000;
    static constexpr qint32 DefaultEraseLen = 1000;

    bool showMonitor = true;           // [Options] "ShowMonitor"
    bool showStatusInMonitor = false;  // [Options] "ShowStatusInMonitor"
    bool showTimeInMonitor = false;    // [Options] "ShowTimeInMonitor"
    qint32 maxLen = DefaultMaxLen;     // [Monitor] "MaxLen"
    qint32 eraseLen = DefaultEraseLen; // [Monitor] "EraseLen"
    bool showTooltip = false;          // [Monitor] "ShowTooltip"
};
