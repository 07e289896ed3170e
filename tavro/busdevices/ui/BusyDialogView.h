#pragma once

#include "BusyView.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;
class frmInfo;
struct CancelState;

// The busy dialog (frmInfo) as the scans drive it: shown modeless over an
// owner, its status label set while they wait, closed at the end. Its Cancel
// sets cancelRequested.
//
// The dialog is owned by the window whose work it shows (setOwner). While
// that window is hidden or gone it is owned by the nearest shown window that
// window belongs to (its owner, that one's owner, ..., finally the main
// window), so the window manager never sees it transient for an unmapped
// window (it would stack it as an ordinary window, which a click on the main
// window buries). The owner is chosen as the dialog shows, and again when a
// window of that line is hidden, shown or destroyed by the program while
// the dialog is up; minimised by the window manager, the owner keeps it.
class BusyDialogView : public QObject, public BusyView
{
public:
    // `mainWindow`: the last owner of every line.
    explicit BusyDialogView(CancelState &cancel, QWidget *mainWindow = nullptr);
    ~BusyDialogView() override;

    // The window whose work the dialog shows.
    void setOwner(QWidget *owner);
    // The window that owns the dialog while it shows; null when it does not
    // show.
    QWidget *shownOwner() const;

    void showBusy(const QString &caption) override;
    void setBusyStatus(const QString &text) override;
    void closeBusy() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The windows the owner belongs to, the owner first, the main window last.
    QList<QWidget *> ownerLine() const;
    // The first shown window of the line; the last of it when none shows.
    QWidget *nearestShown(const QWidget *hiding = nullptr) const;
    // Watches every window of the line for its showing and hiding.
    void watchLine();
    // Gives the shown dialog the owner it should have now, shown again over
    // it when the owner changes (the window system takes an owner as a
    // window maps). `hiding`: a window of the line that is hiding.
    void follow(const QWidget *hiding = nullptr);

    CancelState &m_cancel;
    QPointer<QWidget> m_mainWindow;
    QPointer<QWidget> m_owner;
    QList<QPointer<QWidget>> m_watched;
    QPointer<frmInfo> m_dialog;
};
