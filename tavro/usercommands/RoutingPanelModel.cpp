/*
 * Keeps the check box, the shared RoutingState and the caption animation in step: switching
 * routing goes through setRoutingChecked(), which also starts or stops the animation.
 */
#include "RoutingPanelModel.h"

RoutingPanelModel::RoutingPanelModel(RoutingState &state, bool animateRouting)
    : m_state(state)
    , m_animate(animateRouting)
{}

void RoutingPanelModel::setRoutingChecked(bool on)
{
    m_checked = on;
    m_state.routingEnabled = on;
    m_timerRunning = false;
    setRoutingAnimation(on && m_animate);
}

void RoutingPanelModel::toggleRouting()
{
    if (m_shown)
        setRoutingChecked(!m_checked);
}

void RoutingPanelModel::setRoutingAnimation(bool on)
{
    if (on) {
        m_colourOn = true;
        m_caption = routingCaption;
        m_timerRunning = true;
    } else {
        m_timerRunning = false;
        m_colourOn = false;
        m_caption = idleCaption;
    }
}

void RoutingPanelModel::switchRouterPanel(bool on)
{
    if (!on) {
        setRoutingChecked(false);
        m_state.routingEnabled = false;
    }
    m_shown = on;
}

void RoutingPanelModel::toggleAnimation()
{
    m_animate = !m_animate;
    // Animation needs both flags; with routing off only the preference changes.
    setRoutingAnimation(m_animate && m_checked);
}

void RoutingPanelModel::tick()
{
    if (!m_timerRunning || m_caption.isEmpty())
        return;
    // The caption's 26 characters are back in place after 26 ticks, or 6.5 s at 250 ms. The empty
    // test above protects at(0).
    m_caption = m_caption.mid(1) + m_caption.at(0);
}
