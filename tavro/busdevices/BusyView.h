#pragma once

#include <QString>

// The busy dialog (frmInfo) as the scans drive it; the window's is the
// dialog itself, tests record the calls. Every call has a no-op default.
class BusyView
{
public:
    virtual ~BusyView() = default;
    virtual void showBusy(const QString & /*caption*/) {}
    virtual void setBusyStatus(const QString & /*text*/) {}
    virtual void closeBusy() {}
};
