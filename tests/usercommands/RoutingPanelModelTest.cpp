/*
 * Drives a RoutingPanelModel through its own calls and checks that the panel and the RoutingState
 * handed to it change together. The panel is shown before routing is ticked, the test itself calls
 * tick() to move the caption, and hiding the panel or switching routing off brings back the idle
 * caption and colour.
 */
#include "RoutingPanelModel.h"

#include <gtest/gtest.h>

TEST(RoutingPanelModel, TickingRoutingSetsTheStateAndRunsTheCaption)
{
    RoutingState state;
    RoutingPanelModel panel(state, true);
    panel.switchRouterPanel(true);
    panel.selectAddress(0x21);
    panel.toggleRouting();
    EXPECT_TRUE(state.routingEnabled);
    EXPECT_EQ(state.remoteAddress, 0x21);
    EXPECT_TRUE(panel.controlsEnabled());
    EXPECT_TRUE(panel.animationRunning());
    EXPECT_EQ(panel.backColour(), RoutingPanelModel::routingColour);
    EXPECT_EQ(panel.caption().size(), 26);
    panel.tick();
    EXPECT_EQ(panel.caption(), QStringLiteral("******ROUTING*************"));
    // One tick has been made already, so 25 more follow; after 26 ticks, as many as the caption
    // has characters, the full text stands.
    for (int i = 1; i < 26; ++i)
        panel.tick();
    EXPECT_EQ(panel.caption(), RoutingPanelModel::routingCaption);

    // Hiding the panel switches routing and the animation off.
    panel.switchRouterPanel(false);
    EXPECT_FALSE(state.routingEnabled);
    EXPECT_FALSE(panel.routingChecked());
    EXPECT_FALSE(panel.animationRunning());
    EXPECT_EQ(panel.caption(), RoutingPanelModel::idleCaption);
    EXPECT_EQ(panel.backColour(), RoutingPanelModel::idleColour);
    panel.toggleRouting(); // "R" does nothing while hidden
    EXPECT_FALSE(state.routingEnabled);
}

TEST(RoutingPanelModel, AnimationSwitchOnlyMovesWhileRouting)
{
    RoutingState state;
    RoutingPanelModel panel(state, false);
    panel.switchRouterPanel(true);
    panel.setRoutingChecked(true);
    EXPECT_TRUE(state.routingEnabled);
    EXPECT_TRUE(panel.controlsEnabled());
    EXPECT_EQ(panel.caption(), RoutingPanelModel::idleCaption);
    EXPECT_FALSE(panel.animationRunning());
    panel.toggleAnimation();
    EXPECT_TRUE(panel.animationRunning());
    panel.switchOffRouting();
    // The animation was switched on above, so the first toggle turns it off and the second on;
    // without routing that must not start it.
    panel.toggleAnimation();
    panel.toggleAnimation(); // on again, routing off: still
    EXPECT_FALSE(panel.animationRunning());
    EXPECT_EQ(panel.caption(), RoutingPanelModel::idleCaption);
    EXPECT_EQ(panel.backColour(), RoutingPanelModel::idleColour);
}
