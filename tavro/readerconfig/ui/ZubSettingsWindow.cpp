#include "ZubSettingsWindow.h"

ZubSettingsWindow::ZubSettingsWindow(ZubSettingsWindowServices services)
    : m_services(std::move(services))
{}

ZubSettingsWindow::~ZubSettingsWindow()
{
    unload();
    // A window unloaded from its own event may still wait for deletion.
    delete m_unloaded.data();
}

frmZubSettings *ZubSettingsWindow::load()
{
    if (!m_window) {
        // Owned by the main window: it stays in front of it.
        m_window = new frmZubSettings(m_services, m_services.mainWindow);
        ++m_loads;
        QPointer<frmZubSettings> loaded = m_window;
        m_window->onUnloaded = [this, loaded] {
            if (m_window == loaded)
                m_window = nullptr;
            retire(loaded);
        };
    }
    return m_window;
}

void ZubSettingsWindow::showKonfigurationsRegister()
{
    load()->showKonfigurationsRegister();
}

void ZubSettingsWindow::showAndRaise()
{
    load()->showAndRaise();
}

void ZubSettingsWindow::unload()
{
    if (!m_window)
        return;
    frmZubSettings *window = m_window;
    m_window = nullptr;
    window->onUnloaded = nullptr;
    window->unload();
    retire(window);
}

void ZubSettingsWindow::retire(frmZubSettings *window)
{
    if (!window)
        return;
    // The unload may come from one of the window's own events (the menu, the
    // pin button, a GET that starts the configuration program).
    delete m_unloaded.data();
    m_unloaded = window;
    window->deleteLater();
}
