#pragma once

#include "ZubOptionDialogs.h"
#include "ZubPowerTableView.h"
#include "frmSelectionOptions.h"
#include "frmZubPowerTab.h"

#include <QPointer>

// The dialogs the UHF reader configuration window opens (tag-type options,
// LBT channels, write data) and the one power presets window, which a
// power-table reply loads and shows. The main window owns it.
class ZubOptionWindows final : public ZubOptionDialogs, public ZubPowerTableView
{
public:
    ZubOptionWindows(OptionDialogServices options, ZubPowerTabServices power, QWidget *mainWindow);
    ~ZubOptionWindows() override;

    // ZubOptionDialogs
    bool run(Dialog dialog, QWidget *owner) override;

    // ZubPowerTableView: loads the window when needed, fills and shows it
    // with the main window as owner.
    void showValues(const QByteArray &data) override;

    // The power presets window while it is loaded.
    frmZubPowerTab *powerWindow() const { return m_power.data(); }
    // Program end, the start of the configuration program.
    void unloadPowerWindow();

private:
    OptionDialogServices m_options;
    ZubPowerTabServices m_powerServices;
    QWidget *m_mainWindow;
    QPointer<frmZubPowerTab> m_power;
};
