#pragma once

#include <QString>

class MainWindowView;
class StartConnection;
class StartSteps;
class TavroApp;

// Program start, the main settings' reload and editing, and shutdown: the
// order in which the main window builds the application and takes it down.
// Headless: the window, the connection side and the later subsystems come in
// as interfaces.
class StartSequence
{
public:
    static constexpr char StelvaneFileName[] = "stelvane";

    StartSequence(TavroApp &app, MainWindowView &view, StartConnection &connection,
                  const StartSteps &steps);

    // Before the window exists: "-debugoutput", "-nologo", "-dowser".
    void readStartSwitches();

    // The main window's load handler; returns once the window is shown, the
    // splash has closed and the connection is made.
    void load();

    // "Reload IniSettings".
    void reloadIniSettings();
    // "Edit Inifile": the settings file opens in the program the desktop
    // associates with it.
    void editIniFile();

    // The main window's query-unload: ends every wait, takes the windows
    // down, saves the placement and closes the ports. Asks nothing.
    void queryUnload();

    // The main window's caption for `text`; an empty text gives the program
    // name and version ("Tavro 1.00.0000").
    QString captionFor(const QString &text) const;
    void setCaption(const QString &text);

    // The settings file "-myinifile" switches to: the program file's name
    // and ".ini", a bare name that resolves in the user's config folder.
    static QString myIniFileName();
    // The box at start for a settings file that cannot be read.
    static QString settingsUnreadableText(const QString &reason);

    // Steps of the load sequence, open for their tests.
    void parseCommandLine();
    void applyMyIniFileSwitch();
    void LoadIniSettings();
    void setCommSettingsFromCommandLine();

private:
    TavroApp &m_app;
    MainWindowView &m_view;
    StartConnection &m_connection;
    const StartSteps &m_steps;
};
