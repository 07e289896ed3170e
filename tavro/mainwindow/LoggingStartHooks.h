#pragma once

#include "LogFileCommands.h"
#include "LogServices.h"

#include <QObject>

class MDIForm1;
class StartSteps;
class TavroApp;
class frmHttp;

// Start and shutdown of the AutoLog and the HTTP server, and their commands
// (the File menu's log entries, the log options dialog, the log entry).
class LoggingStartHooks : public QObject, public LogFileCommands
{
    Q_OBJECT

public:
    LoggingStartHooks(TavroApp &app, MDIForm1 &window);
    ~LoggingStartHooks() override;

    LogServices &logServices() { return m_services; }

    // The start steps: setLogFileNames, loadAutoLogSettings, applyAutoLog,
    // showHttpWindow, httpServerOff.
    void addStartSteps(StartSteps &steps);
    void setLogFileNames();
    void loadAutoLogSettings();
    void applyAutoLog();
    void showHttpWindow();
    void httpServerOff();

    // LogFileCommands
    void toggleAutoLog() override;
    bool selectLogFile(bool create) override;
    void launchLogFile() override;
    void saveToLogFile(bool always) override;

    void showLogOptions();

private:
    // "Select Existing Logfile...", "Create New Logfile...", "Launch
    // Logfile" and "Logfile Options..." in the File menu, before "Exit".
    void addFileMenuEntries();

    TavroApp &m_app;
    MDIForm1 &m_window;
    LogServices m_services;
};
