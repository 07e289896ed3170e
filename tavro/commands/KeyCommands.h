#pragma once

#include <QtGlobal>

// What the program-wide keys do, as the main window and the later windows
// provide it. Every call has a harmless default; the ones that report a
// choice answer false (nothing chosen).
class KeyCommands
{
public:
    virtual ~KeyCommands() = default;

    // Key-down commands.
    virtual void popUpExtras() {}
    virtual void showAbout() {}
    virtual void openHelpFile() {}
    virtual void toggleAutoLog() {}
    virtual void clearWindows() {}
    // The log-file dialogs; true when a file was chosen or created.
    virtual bool selectExistingLogFile() { return false; }
    virtual bool createNewLogFile() { return false; }
    virtual void repeatLastCommand() {}
    virtual void writeDataWindowToLog() {}
    virtual void editIniFile() {}
    virtual void launchAutoLogFile() {}
    virtual void toggleSound() {}
    // The connection state's open flag and the port toggle that closes it.
    virtual bool connectionOpen() const { return false; }
    virtual void toggleComPort() {}

    // Single-key reader commands.
    // Bus mode: the bus control has an open transport; ASCII mode: the
    // main window's serial port is open.
    virtual bool readerConnectionOpen() const { return false; }
    virtual bool busMode() const { return true; }
    virtual void softTriggerOn() {}
    virtual void softTriggerOff() {}
    virtual void requestReaderStatus() {}
    virtual void requestFreeChannels() {}
    virtual void readConfiguration() {}
    // ASCII mode: the read settings' read command (0 L, 1 N, 2 M) is preset
    // and the read window opens modal.
    virtual void openReadWindowModal(int readCommand) { Q_UNUSED(readCommand); }
    virtual void requestInventory() {}
    virtual void requestVersion() {}
    virtual void openWriteWindowModal() {}
    // The routing panel.
    virtual bool routerPanelShown() const { return false; }
    virtual void toggleRouting() {}
    virtual bool routerAddressListEnabled() const { return false; }
    virtual void focusRouterAddressList() {}
};
