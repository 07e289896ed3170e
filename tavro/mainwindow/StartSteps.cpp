/*
 * Keeps a list of callbacks for each start step and calls them when the start sequence reaches it.
 * The step's enum value indexes both the name table and the action lists.
 */
#include "StartSteps.h"

namespace {

// Must follow the order of StartStep exactly. One name too many fails to compile, but one too few
// compiles and leaves a null entry at the end, with the names after the gap shifted.
constexpr std::array<const char *, StartSteps::StepCount> kNames = {
    "initMenus",
    "createConcentrator",
    "createTagCaptureTable",
    "loadUserCommandList",
    "createUserButtons",
    "clearDialogSerialSelection",
    "showDataWindow",
    "applyToolbar",
    "showToolWindows",
    "updateUiState",
    "showBigCounter",
    "arrangeWindows",
    "loadUserButtons",
    "setLogFileNames",
    "applyMenuVisibility",
    "showRouterPanel",
    "buildHiddenWindows",
    "showHttpWindow",
    "applyAutoLog",
    "loadKillTagSettings",
    "loadAutoLogSettings",
    "loadStelvaneSettings",
    "reloadToolbarChoices",
    "saveUserCommandList",
    "unloadHobSettings",
    "httpServerOff",
    "unloadToolWindows",
};

} // namespace

QString StartSteps::name(StartStep step)
{
    return QString::fromLatin1(kNames[size_t(step)]);
}

void StartSteps::add(StartStep step, Action action)
{
    m_actions[size_t(step)].push_back(std::move(action));
}

void StartSteps::run(StartStep step) const
{
    // An action must not add to the step being run: push_back() may reallocate the vector under
    // this loop.
    for (const Action &action : m_actions[size_t(step)])
        action();
}

QStringList StartSteps::idleSteps() const
{
    QStringList out;
    for (int i = 0; i < StepCount; ++i)
        if (m_actions[size_t(i)].empty())
            out << name(StartStep(i));
    return out;
}
