#pragma once

#include "LogServices.h"
#include "StartHooks.h"

#include <QObject>

class MDIForm1;
class TavroApp;
class frmHttp;

// Start and shutdown of the AutoLog and the HTTP server, and their commands
// (the File menu's log entries, the log options dialog, the log entry).
class LoggingStartHooks : public QObject, public StartHooks
{
    Q_OBJECT

public:
    LoggingStartHooks(TavroApp &app, MDIForm1 &window);
    ~LoggingStartHooks() override;

    LogServices &logServices() { return m_services; }

    // StartHooks
    void setLogFileNames() override;
    void loadAutoLogSettings() override;
    void applyAutoLog() override;
    void showHttpWindow() override;
    void httpServerOff() override;

    // The commands.
    void toggleAutoLog();
    void selectLogFile(bool create);
    void launchLogFile();
    void showLogOptions();
    void saveToLogFile(bool always);

private:
    // "Select Existing Logfile...", "Create New Logfile...", "Launch
    // Logfile" and "Logfile Options..." in the File menu, before "Exit".
    void addFileMenuEntries();

    TavroApp &m_app;
    MDIForm1 &m_window;
    LogServices m_services;
};
