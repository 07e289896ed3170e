#pragma once

class MainCommands;
struct MainSettings;
class StartSteps;
class TavroApp;

// The start steps that the main window's commands take part in: the menu
// set-up, the toolbar, the enabling rules, the tool windows and their
// arrangement, the toolbar choices after a reload.
class MainWindowHooks
{
public:
    MainWindowHooks(TavroApp &app, MainCommands &commands)
        : m_app(app)
        , m_commands(commands)
    {}

    void addStartSteps(StartSteps &steps);

    void initMenus();
    void applyToolbar();
    void showToolWindows(const MainSettings &settings);
    void updateUiState();
    void arrangeWindows();
    void applyMenuVisibility();
    void reloadToolbarChoices();

private:
    TavroApp &m_app;
    MainCommands &m_commands;
};
