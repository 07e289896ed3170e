#pragma once

#include <QtGlobal>

class MainSettings;

// What program start and shutdown call in subsystems that come later (data
// window, monitor, toolbar, tool windows, user commands, AutoLog, HTTP
// server, reader configuration). Every hook does nothing until its subsystem
// overrides it; the start sequence calls them at their places in the order.
class StartHooks
{
public:
    virtual ~StartHooks() = default;

    // Load sequence.
    virtual void initMenus() {}
    virtual void createConcentrator() {}
    virtual void createTagCaptureTable() {}
    virtual void loadUserCommandList() {}
    virtual void createUserButtons(qint16 count) { Q_UNUSED(count); }
    virtual void clearDialogSerialSelection() {}
    virtual void showDataWindow() {}
    virtual void applyToolbar() {}
    virtual void showToolWindows(const MainSettings &settings) { Q_UNUSED(settings); }
    virtual void updateUiState() {}
    virtual void showBigCounter(bool show) { Q_UNUSED(show); }
    virtual void arrangeWindows() {}
    virtual void loadUserButtons() {}
    virtual void setLogFileNames() {}
    virtual void applyMenuVisibility() {}
    virtual void showRouterPanel(bool busMode) { Q_UNUSED(busMode); }
    virtual void initZubParameterFile() {}
    virtual void showHttpWindow() {}
    virtual void applyAutoLog() {}

    // Settings loader: sections owned by later subsystems.
    virtual void loadKillTagSettings() {}
    virtual void loadAutoLogSettings() {}
    virtual void loadMimicTable() {}
    virtual void loadStelvaneSettings() {}
    // Re-read after a reload of the settings.
    virtual void reloadToolbarChoices() {}

    // Shutdown, in order.
    virtual void unloadHobSettings() {}
    virtual void httpServerOff() {}
    virtual void unloadToolWindows() {}
    virtual void saveUserCommandList() {}
};
