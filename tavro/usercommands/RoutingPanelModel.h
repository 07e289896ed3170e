#pragma once

#include "ReaderState.h"

#include <QColor>
#include <QString>

// The routing panel's logic: the "activate routing" box, the remote address,
// the panel's visibility and the running caption. The panel widget applies
// what it reads here; the 250 ms timer calls tick() while animationRunning().
class RoutingPanelModel
{
public:
    static constexpr int animationPeriodMs = 250;
    static inline const QString idleCaption = QStringLiteral("ROUTING PANEL");
    // 7 asterisks, "ROUTING", 12 asterisks: 26 characters.
    static inline const QString routingCaption = QStringLiteral("*******ROUTING************");
    static constexpr QRgb routingColour = 0xFFFFFF00; // yellow
    static constexpr QRgb idleColour = 0xFFFFFFC0;    // light yellow

    RoutingPanelModel(RoutingState &state, bool animateRouting);

    // The check box's click (also when code changes it).
    void setRoutingChecked(bool on);
    bool routingChecked() const { return m_checked; }
    // The "R" key while the panel is shown.
    void toggleRouting();
    // MDIForm1.switchOffRouting.
    void switchOffRouting() { setRoutingChecked(false); }
    // Choosing an entry of the address list.
    void selectAddress(quint16 address) { m_state.remoteAddress = address; }
    // MDIForm1.switchRouterPanel: hiding switches routing off.
    void switchRouterPanel(bool on);
    bool panelShown() const { return m_shown; }
    // The popup item "animate panel while routing".
    void toggleAnimation();
    bool animateRouting() const { return m_animate; }
    // [RouterPanel] "AnimateRouting" as the settings loader read it; takes
    // effect the next time routing is switched.
    void setAnimateRouting(bool on) { m_animate = on; }

    // One step of the running caption: the first character moves to the end.
    void tick();

    // What the panel shows.
    bool controlsEnabled() const { return m_checked; }
    bool routingPictureShown() const { return m_checked; }
    QString caption() const { return m_caption; }
    QRgb backColour() const { return m_colourOn ? routingColour : idleColour; }
    bool animationRunning() const { return m_timerRunning; }

private:
    void setRoutingAnimation(bool on);

    RoutingState &m_state;
    bool m_animate;
    bool m_checked = false;
    bool m_shown = false;
    bool m_timerRunning = false;
    bool m_colourOn = false;
    QString m_caption = idleCaption;
};
