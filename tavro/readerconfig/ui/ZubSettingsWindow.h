#pragma once

#include "ZubSettingsView.h"
#include "frmZubSettings.h"

#include <QPointer>

// The UHF reader configuration window as the register image's owner sees it:
// loaded by the first image shown after an unload, unloaded by the main
// window or by the window's own "Close this window" and pin button. Each load
// is a new frmZubSettings (access level 0, advanced area closed, firmware
// gates of that moment).
class ZubSettingsWindow final : public ZubSettingsView
{
public:
    explicit ZubSettingsWindow(ZubSettingsWindowServices services);
    ~ZubSettingsWindow() override;

    void showKonfigurationsRegister() override;
    void showAndRaise() override;
    void unload() override;

    // The loaded window, null while unloaded.
    frmZubSettings *window() const { return m_window; }
    // What the next load gets.
    ZubSettingsWindowServices &services() { return m_services; }
    // How many times the window was loaded.
    int loads() const { return m_loads; }

private:
    frmZubSettings *load();
    void retire(frmZubSettings *window);

    ZubSettingsWindowServices m_services;
    QPointer<frmZubSettings> m_window;
    QPointer<frmZubSettings> m_unloaded;
    int m_loads = 0;
};
