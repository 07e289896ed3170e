#pragma once

#include <QString>

// What the reader commands need of the tool windows and the configuration
// and diagnostics code above them. The main window hands an implementation
// down; tests use fakes.
class ReaderWindows
{
public:
    virtual ~ReaderWindows() = default;

    // Reader status window and noise monitor.
    virtual bool statusWindowShown() const = 0;
    virtual bool noiseMonitorOpen() const = 0;
    virtual void clearStatusWindowText() = 0;
    virtual void clearFreeChannelsLabel() = 0;

    // The configuration program.
    virtual bool stelvaneAvailable() const = 0;
    virtual void startStelvane() = 0;
    // The "configuration program not found" message; true when the operator
    // closed it with Shift held (go on regardless).
    virtual bool showConfigToolMissing() = 0;
    // The concentrator's own configuration requests.
    virtual void requestHobConfiguration() = 0;

    // The busy dialog, modeless, with its caption and status text; its Cancel
    // sets cancelRequested.
    virtual void showBusyInfo(const QString &caption, const QString &status) = 0;
    // Closes the busy dialog.
    virtual void hideBusyInfo() = 0;
};
