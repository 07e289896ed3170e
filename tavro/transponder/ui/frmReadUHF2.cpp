/*
 * Sends one block read to a UHF transponder and waits for its outcome. run() takes the access
 * password and serial number from the dialog, reports a failure, then saves the settings and
 * closes unless chkOnTop is ticked.
 */
#include "frmReadUHF2.h"

#include "CancelState.h"
#include "ModFehlerAnzeigen.h"
#include "TransponderUi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>

frmReadUHF2::frmReadUHF2(const TransponderServices &services, QWidget *parent)
    : UhfTagDialog(transponder::UhfDialogKind::Read, services, parent)
{
    transponderui::setUpDialog(this, QStringLiteral("frmReadUHF2"), QStringLiteral("READ Command"));
    lblInfo->setText(
        QStringLiteral("This window allows you to send a \"read block\" command to the device"));
    load();
}

void frmReadUHF2::run()
{
    passwordFlag() = CheckBoxUseTransponderPassword->isChecked();
    const transponder::UhfTagRequest request =
        m_model->readRequest(cbSerialNumber->currentText(), password());
    // The dialog may be destroyed during the wait or the error display, so self is tested after
    // each, before a member is used again.
    QPointer<frmReadUHF2> self(this);
    const bool done = sendAndWait(request);
    // The operator's Cancel (or the program's end) stops here: nothing shown,
    // nothing saved.
    if (!self || m_services.cancel->cancelRequested)
        return;
    if (!done)
        m_services.errors->showReaderError(QString(), false);
    if (!self)
        return;
    saveSettings();
    if (!chkOnTop->isChecked()) {
        accept();
        if (parentWidget())
            parentWidget()->activateWindow();
    }
}
