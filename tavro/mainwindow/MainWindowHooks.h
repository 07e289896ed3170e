#pragma once

#include "StartHooks.h"

class MainCommands;
class TavroApp;

// The start sequence's hooks that the main window's commands answer: the
// menu set-up, the toolbar, the enabling rules, the tool windows and their
// arrangement. The other hooks keep their defaults until their parts come.
class MainWindowHooks : public StartHooks
{
public:
    MainWindowHooks(TavroApp &app, MainCommands &commands)
        : m_app(app)
        , m_commands(commands)
    {}

    void initMenus() override;
    void applyToolbar() override;
    void showToolWindows(const MainSettings &settings) override;
    void updateUiState() override;
    void arrangeWindows() override;
    void applyMenuVisibility() override;
    void reloadToolbarChoices() override;

private:
    TavroApp &m_app;
    MainCommands &m_commands;
};
