#include "ViewStartHooks.h"

#include "MDIForm1.h"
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
    m_app.views.data.setCaption();
}

void ViewStartHooks::unloadHobSettings()
{
    m_window.hobSettings().unload();
}
