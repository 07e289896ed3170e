/*
 * Registers the main window's start steps and forwards each to MainCommands, or to
 * TransponderWiring for the kill tag settings. The steps run when StartSteps calls them, not on
 * registration, and they capture this object, so it must outlive them.
 */
#include "MainWindowHooks.h"

#include "MainCommands.h"
#include "StartSteps.h"
#include "TavroApp.h"
#include "TransponderWiring.h"

void MainWindowHooks::initMenus()
{
    m_commands.initMenus();
}

void MainWindowHooks::applyToolbar()
{
    // The settings are loaded by now: the resize interval is theirs.
    m_commands.layout().setInterval(m_app.settings.resizeTimerInterval);
    // The choices are loaded first because applying the toolbar works from them.
    m_commands.loadToolbarSettings();
    m_commands.applyToolbar();
}

void MainWindowHooks::showToolWindows(const MainSettings &)
{
    m_commands.showToolWindows();
}

void MainWindowHooks::updateUiState()
{
    m_commands.updateUiState();
}

void MainWindowHooks::arrangeWindows()
{
    m_commands.arrangeWindows();
}

void MainWindowHooks::applyMenuVisibility()
{
    m_commands.applyMenuVisibility();
}

// Takes over the interval and the toolbar choices again but, unlike applyToolbar(), does not apply
// them to the toolbar.
void MainWindowHooks::reloadToolbarChoices()
{
    m_commands.layout().setInterval(m_app.settings.resizeTimerInterval);
    m_commands.loadToolbarSettings();
}

void MainWindowHooks::addStartSteps(StartSteps &steps)
{
    steps.add(StartStep::InitMenus, [this] { initMenus(); });
    steps.add(StartStep::ApplyToolbar, [this] { applyToolbar(); });
    // The settings are read through m_app when the step runs, so values loaded after registration
    // count.
    steps.add(StartStep::ShowToolWindows, [this] { showToolWindows(m_app.settings); });
    steps.add(StartStep::UpdateUiState, [this] { updateUiState(); });
    steps.add(StartStep::ArrangeWindows, [this] { arrangeWindows(); });
    steps.add(StartStep::ApplyMenuVisibility, [this] { applyMenuVisibility(); });
    steps.add(StartStep::ReloadToolbarChoices, [this] { reloadToolbarChoices(); });
    steps.add(StartStep::LoadKillTagSettings,
              [this] { TransponderWiring::loadKillTagSettings(m_app); });
}
