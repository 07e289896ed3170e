#pragma once

#include "BusyView.h"

#include <QPointer>

class QWidget;
class frmInfo;
struct CancelState;

// The busy dialog (frmInfo) as the scans drive it: shown modeless over an
// owner, its status label set while they wait, closed at the end. Its Cancel
// sets cancelRequested.
class BusyDialogView : public BusyView
{
public:
    explicit BusyDialogView(CancelState &cancel)
        : m_cancel(cancel)
    {}
    ~BusyDialogView() override;

    // The window the dialog opens over.
    void setOwner(QWidget *owner) { m_owner = owner; }

    void showBusy(const QString &caption) override;
    void setBusyStatus(const QString &text) override;
    void closeBusy() override;

private:
    CancelState &m_cancel;
    QPointer<QWidget> m_owner;
    QPointer<frmInfo> m_dialog;
};
