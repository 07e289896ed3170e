#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// What the main window's connection handling calls in the parts of the program
// above the bus link: the reader commands (version request), the main
// window's menus, pointer and caption, the error windows and the monitor.
// The main window implements it; tests fake it. Every call has a harmless
// default, so a partial window works.
class MainWindowServices
{
public:
    virtual ~MainWindowServices() = default;

    // Asks the connected reader for its version, so its device type is known
    // (in bus mode command 2 without data to the destination).
    virtual void requestVersion() {}
    // Re-applies the enabling rules of menus and toolbar to the connection
    // state; called after every connect and close.
    virtual void updateUiState() {}
    // Shows or hides the menus that depend on bus or ASCII mode.
    virtual void applyMenuVisibility() {}
    // Loads the user command buttons of the current mode.
    virtual void loadUserButtons() {}
    // Shows or hides the routing panel (hiding it switches routing off).
    virtual void switchRouterPanel(bool on) { (void)on; }
    // "Show &Routing Panel" is checked.
    virtual bool routerPanelChecked() const { return false; }
    // Unloads the bus polling window (ASCII mode has no bus to poll).
    virtual void unloadPollingWindow() {}
    // The check marks of the COM entries of the Port and Aux Port menus.
    virtual void checkMnuComPort() {}
    // The hourglass pointer on (true) or the normal pointer back.
    virtual void setHourglass(bool on) { (void)on; }
    // The error window: title and lines, the first line set off.
    virtual void showErrorLines(const QString &title, const QStringList &lines)
    {
        (void)title;
        (void)lines;
    }
    // A byte that arrived on the auxiliary port, for the monitor.
    virtual void monitorAppendAuxByte(quint8 b) { (void)b; }
    // A line for the error-message window (the auxiliary port's errors).
    virtual void addErrorLine(const QString &line) { (void)line; }

    // What the bus control's transports ask of the window.
    virtual void clearPortLabel() {}
    virtual void startUhr(bool clearLabel) { (void)clearLabel; }
    virtual void setCaption(const QString &caption) { (void)caption; }
};
