/*
 * Runs the modal option dialogs on the shared register image and keeps at most one power presets
 * window. That window is not opened by run: asking for it only sends a read command, and the table
 * that comes back creates or refills it through showValues.
 */
#include "ZubOptionWindows.h"

#include "CZub.h"
#include "ReaderCommands.h"
#include "frmGen2Settings.h"
#include "frmLbtChannels.h"
#include "frmProgData.h"

namespace {
constexpr int PowerTableArea = 128;
}

ZubOptionWindows::ZubOptionWindows(OptionDialogServices options, ZubPowerTabServices power,
                                   QWidget *mainWindow)
    : m_options(std::move(options))
    , m_powerServices(std::move(power))
    , m_mainWindow(mainWindow)
{}

ZubOptionWindows::~ZubOptionWindows()
{
    unloadPowerWindow();
}

bool ZubOptionWindows::run(Dialog dialog, QWidget *owner)
{
    CZub &zub = *m_options.zub;
    switch (dialog) {
    case Dialog::IsoBOptions: {
        frmIsoBSettings d(m_options, owner);
        return d.exec() == QDialog::Accepted;
    }
    case Dialog::Gen2Options: {
        frmGen2Settings d(zub, owner);
        return d.exec() == QDialog::Accepted;
    }
    case Dialog::TagiduOptions:
    case Dialog::TagiduWithUidOptions: {
        // Both variants share one dialog; the flag is true only for TagiduOptions.
        frmTagiduSettings d(m_options, dialog == Dialog::TagiduOptions, owner);
        d.ok = false;
        d.exec();
        return d.ok;
    }
    case Dialog::LbtChannels: {
        frmLbtChannels d(owner);
        d.ok = false;
        d.setSelectionMask(zub.ChannelSelection());
        d.exec();
        // The mask is edited as a copy in the dialog, so leaving without OK keeps the image's
        // channel selection.
        if (d.ok)
            zub.setChannelSelection(d.selectionMask());
        return d.ok;
    }
    case Dialog::WriteData: {
        frmWriteData d(zub, owner);
        return d.exec() == QDialog::Accepted;
    }
    case Dialog::PowerPresets:
        // The reply opens the window.
        m_powerServices.commands->readParameters(PowerTableArea);
        // Returns at once, before the table has arrived, so false here does not mean the operator
        // cancelled.
        return false;
    }
    return false;
}

void ZubOptionWindows::showValues(const QByteArray &data)
{
    // Closing the window deletes it and the QPointer turns null, so the next table builds a new
    // one.
    if (!m_power) {
        m_power = new frmZubPowerTab(m_powerServices, m_mainWindow);
        m_power->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_power->showValues(data);
}

void ZubOptionWindows::unloadPowerWindow()
{
    if (m_power) {
        m_power->close();
        // close() alone would leave the deletion to the event loop; deleting here makes sure the
        // window is gone on return. If it is already gone, this deletes null, which does nothing.
        delete m_power.data();
    }
}
