/*
 * Gives the program's start and end their steps for the views: data window, monitor and big
 * counter are shown from the settings, tool windows and concentrator settings are unloaded. The
 * lambdas read the settings when a step runs, not when it is added.
 */
#include "ViewStartHooks.h"

#include "MDIForm1.h"
#include "StartSteps.h"
#include "TavroApp.h"
#include "ViewWindows.h"
#include "frmHobSettings.h"

void ViewStartHooks::showDataWindow()
{
    ViewWindows *windows = m_window.viewWindows();
    windows->showMonitor(m_app.settings.showMonitor);
    windows->showDataWindow();
    m_app.views.data.setCaption();
}

void ViewStartHooks::showBigCounter(bool show)
{
    m_window.viewWindows()->showBigCounter(show);
    // Set after the counter has been switched.
    m_app.views.data.setCaption();
}

void ViewStartHooks::addStartSteps(StartSteps &steps)
{
    steps.add(StartStep::ShowDataWindow, [this] { showDataWindow(); });
    steps.add(StartStep::ShowBigCounter, [this] { showBigCounter(m_app.settings.bigCounter); });
    steps.add(StartStep::UnloadHobSettings, [this] { unloadHobSettings(); });
    steps.add(StartStep::UnloadToolWindows, [this] { m_window.unloadToolWindows(); });
}

void ViewStartHooks::unloadHobSettings()
{
    m_window.hobSettings().unload();
}
