#pragma once

#include "ToolWindowHost.h"

class BusDevicesWindows;
class ViewWindows;

// The tool windows the main window's commands show and hide: the views'
// monitor and big counter and the bus devices' polling window. The reader
// status and noise monitor windows come with the diagnostics.
class MainToolWindows : public ToolWindowHost
{
public:
    MainToolWindows(ViewWindows &views, BusDevicesWindows &busDevices)
        : m_views(views)
        , m_busDevices(busDevices)
    {}

    bool provides(Window window) const override;
    void setWindowShown(Window window, bool shown) override;
    bool windowOpen(Window window) const override;

private:
    ViewWindows &m_views;
    BusDevicesWindows &m_busDevices;
};
