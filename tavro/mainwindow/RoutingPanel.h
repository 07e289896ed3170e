#pragma once

#include "DestinationMenu.h"

#include <QFrame>
#include <QTimer>

#include <functional>

class QCheckBox;
class QLabel;
class QListWidget;
class RoutingPanelModel;

// The routing panel at the top of the main window: "activate routing", the
// remote address list and the running caption. It only shows what
// RoutingPanelModel decides; the model keeps routingEnabled and
// remoteAddress, which the command sender copies into the bus control.
class RoutingPanel : public QFrame
{
public:
    // The panel's height (615 twips).
    static constexpr int PanelHeight = 41;

    RoutingPanel(RoutingPanelModel &model, QWidget *parent = nullptr);

    // MDIForm1.fillRouterAddressList: one entry per address, the first
    // selected (which sets remoteAddress).
    void fillAddresses(const QList<RouterAddressList::Entry> &entries);
    // Ticks or clears "activate routing" (its handler does the rest).
    void setRoutingChecked(bool on);
    // Copies the model's state onto the widgets and runs or stops the timer.
    void apply();
    // One tick of TimerRoutingPanel (public so tests step it).
    void tick();

    // Right clicks: on the caption (the animation popup) and on the panel's
    // own area (the View menu as a popup).
    std::function<void(const QPoint &)> captionRightClicked;
    std::function<void(const QPoint &)> panelRightClicked;

    QCheckBox *chkRouting = nullptr;
    QListWidget *lbRemoteAddress = nullptr;
    QLabel *imgRouting = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *lblRemoteAddress = nullptr;
    QTimer TimerRoutingPanel;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void chkRoutingClicked(bool on);

    RoutingPanelModel &m_model;
};
