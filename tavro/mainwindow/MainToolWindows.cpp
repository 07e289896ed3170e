/*
 * Routes requests for a tool window, given as a Window value, to the view, bus device or
 * diagnostics object that manages it. Nothing is stored here: whether a window is open is asked of
 * those objects on each call. The three switches list the same five values, so a further window
 * needs a case in each of them.
 */
#include "MainToolWindows.h"

#include "BusDevicesWindows.h"
#include "DiagnosticsWindows.h"
#include "ViewWindows.h"
#include "frmBigCounter.h"
#include "frmMonitor.h"
#include "frmPolling.h"

bool MainToolWindows::provides(Window window) const
{
    switch (window) {
    case Window::Monitor:
    case Window::BigCounter:
    case Window::Polling:
    case Window::ReaderStatus:
    case Window::NoiseMonitor:
        return true;
    }
    return false;
}

// A value outside the five cases falls through the switch and does nothing.
void MainToolWindows::setWindowShown(Window window, bool shown)
{
    switch (window) {
    case Window::Monitor:
        m_views.showMonitor(shown);
        break;
    case Window::BigCounter:
        m_views.showBigCounter(shown);
        break;
    case Window::Polling:
        if (shown)
            m_busDevices.showPollingWindow();
        else
            m_busDevices.unloadPollingWindow();
        break;
    case Window::ReaderStatus:
        m_diagnostics.showReaderStatusWindow(shown);
        break;
    case Window::NoiseMonitor:
        m_diagnostics.showNoiseMonitor(shown);
        break;
    }
}

bool MainToolWindows::windowOpen(Window window) const
{
    switch (window) {
    case Window::Monitor:
        return m_views.monitor() != nullptr;
    case Window::BigCounter:
        return m_views.bigCounter() != nullptr;
    case Window::Polling:
        return m_busDevices.pollingWindow() != nullptr;
    case Window::ReaderStatus:
        return m_diagnostics.statusWindowShown();
    case Window::NoiseMonitor:
        return m_diagnostics.noiseMonitorOpen();
    }
    // A value without a case counts as closed, in line with provides() returning false for it.
    return false;
}
