#pragma once

#include <QString>

// The busy dialog over the main window, modeless, with its caption and status
// text; its Cancel, where the operation offers one, sets cancelRequested. The
// main window's reply view implements it; tests use fakes.
class BusyInfoWindow
{
public:
    // Whether the operator may end the wait: an operation that cannot stop
    // cleanly halfway shows no Cancel (and ignores Esc).
    enum class Cancel { Offered, Hidden };

    virtual ~BusyInfoWindow() = default;

    virtual void showBusyInfo(const QString &caption, const QString &status, Cancel cancel) = 0;
    // Closes the busy dialog.
    virtual void hideBusyInfo() = 0;
};
