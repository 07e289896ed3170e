#pragma once

#include <QString>

// What the start sequence needs of the main window itself. The window
// implements it thinly; tests fake it.
class MainWindowView
{
public:
    virtual ~MainWindowView() = default;

    virtual void setWindowCaption(const QString &caption) = 0;
    // The splash (the About box without buttons); `startSplashTimer` starts
    // its close timer, whose end clears the application's aboutBoxLoaded.
    virtual void showSplash() = 0;
    virtual void startSplashTimer() = 0;
    virtual void setUsbMenuEnabled(bool enabled) = 0;
    // Placement under "MAINWINDOW", maximised when nothing is stored.
    virtual void restorePlacement() = 0;
    // Stores it, and the placements of the windows inside the main window.
    virtual void savePlacement() = 0;
    virtual void showMainWindow() = 0;
    // The sound icon of the status bar.
    virtual void setSoundIconVisible(bool visible) = 0;
};
