/*
 * Lets one StartHooks object stand in for several, so whoever calls the hooks deals with a single
 * interface and need not know how many subsystems answer. The list is set at construction and no
 * method here adds to it or removes from it afterwards.
 */
#pragma once

#include "StartHooks.h"

#include <initializer_list>
#include <vector>

// Several subsystems answer the start sequence's hooks; the chain hands
// every hook to each of them in the order given, so one subsystem's hooks
// never hide another's.
class StartHooksChain : public StartHooks
{
public:
    // The pointers are copied into the vector because the initializer list's own array does not
    // outlive the construction.
    StartHooksChain(std::initializer_list<StartHooks *> hooks)
        : m_hooks(hooks)
    {}

    void initMenus() override;
    void createConcentrator() override;
    void createTagCaptureTable() override;
    void loadUserCommandList() override;
    void createUserButtons(qint16 count) override;
    void clearDialogSerialSelection() override;
    void showDataWindow() override;
    void applyToolbar() override;
    void showToolWindows(const MainSettings &settings) override;
    void updateUiState() override;
    void showBigCounter(bool show) override;
    void arrangeWindows() override;
    void loadUserButtons() override;
    void setLogFileNames() override;
    void applyMenuVisibility() override;
    void showRouterPanel(bool busMode) override;
    void initZubParameterFile() override;
    void showHttpWindow() override;
    void applyAutoLog() override;
    void loadKillTagSettings() override;
    void loadAutoLogSettings() override;
    void loadMimicTable() override;
    void loadStelvaneSettings() override;
    void reloadToolbarChoices() override;
    void unloadHobSettings() override;
    void httpServerOff() override;
    void unloadToolWindows() override;
    void saveUserCommandList() override;

private:
    // Not owned: destroying the chain deletes none of these objects, so each must stay alive for
    // as long as hooks are still called.
    std::vector<StartHooks *> m_hooks;
};
