#pragma once

#include <QString>

// The busy dialog over the main window, modeless, with its caption and status
// text; its Cancel sets cancelRequested. The main window's reply view
// implements it; tests use fakes.
class BusyInfoWindow
{
public:
    virtual ~BusyInfoWindow() = default;

    virtual void showBusyInfo(const QString &caption, const QString &status) = 0;
    // Closes the busy dialog.
    virtual void hideBusyInfo() = 0;
};
