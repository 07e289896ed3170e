#pragma once

// The log file commands the keys, the File menu and the data window's popup
// reach; the AutoLog's owner answers them.
class LogFileCommands
{
public:
    virtual ~LogFileCommands() = default;

    // Alt+L and the popup's "AutoLog".
    virtual void toggleAutoLog() = 0;
    // "Select Existing Logfile..." (create false), "Create New Logfile..."
    // (create true): true when a file was taken.
    virtual bool selectLogFile(bool create) = 0;
    virtual void launchLogFile() = 0;
    // "Write to Logfile..." (always false) and Ctrl+L (always true).
    virtual void saveToLogFile(bool always) = 0;
};
