#pragma once

#include "ToolWindowHost.h"

class BusDevicesWindows;
class DiagnosticsWindows;
class ViewWindows;

// The tool windows the main window's commands show and hide: the views'
// monitor and big counter, the bus devices' polling window, and the
// diagnostics' reader status window and noise monitor.
class MainToolWindows : public ToolWindowHost
{
public:
    MainToolWindows(ViewWindows &views, BusDevicesWindows &busDevices,
                    DiagnosticsWindows &diagnostics)
        : m_views(views)
        , m_busDevices(busDevices)
        , m_diagnostics(diagnostics)
    {}

    bool provides(Window window) const override;
    void setWindowShown(Window window, bool shown) override;
    bool windowOpen(Window window) const override;

private:
    ViewWindows &m_views;
    BusDevicesWindows &m_busDevices;
    DiagnosticsWindows &m_diagnostics;
};
