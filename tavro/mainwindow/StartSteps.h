#pragma once

#include <QStringList>

#include <array>
#include <functional>
#include <vector>

// The named steps of the program's start, settings load and shutdown that
// belong to subsystems other than the start sequence (data window, toolbar,
// tool windows, user commands, AutoLog, HTTP server, ...). Each subsystem
// adds its actions to the steps it takes part in; the start sequence runs
// the steps at their places in the order, and each step runs its actions in
// the order they were added. What a step needs (the settings, the bus mode)
// its actions read from the application when they run.
enum class StartStep {
    // Load sequence.
    InitMenus,
    CreateConcentrator,
    CreateTagCaptureTable,
    LoadUserCommandList,
    CreateUserButtons,
    ClearDialogSerialSelection,
    ShowDataWindow,
    ApplyToolbar,
    ShowToolWindows,
    UpdateUiState,
    ShowBigCounter,
    ArrangeWindows,
    LoadUserButtons,
    SetLogFileNames,
    ApplyMenuVisibility,
    ShowRouterPanel,
    // After the start's connection: windows hidden at start.
    BuildHiddenWindows,
    ShowHttpWindow,
    ApplyAutoLog,
    // Settings loader: the sections of later subsystems.
    LoadKillTagSettings,
    LoadAutoLogSettings,
    LoadStelvaneSettings,
    // After a reload of the settings.
    ReloadToolbarChoices,
    // Shutdown, in order: what the program keeps is written before
    // anything is taken down.
    SaveUserCommandList,
    UnloadHobSettings,
    HttpServerOff,
    UnloadToolWindows,
};

class StartSteps
{
public:
    using Action = std::function<void()>;
    static constexpr int StepCount = int(StartStep::UnloadToolWindows) + 1;

    // The step's name as traces and tests show it ("showDataWindow").
    static QString name(StartStep step);

    void add(StartStep step, Action action);
    void run(StartStep step) const;
    // Whether any subsystem acts on the step.
    bool actedOn(StartStep step) const { return !m_actions[size_t(step)].empty(); }
    // The names of the steps no subsystem acts on, in step order.
    QStringList idleSteps() const;

private:
    std::array<std::vector<Action>, StepCount> m_actions;
};
