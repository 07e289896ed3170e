#include "BusyDialogView.h"

#include "frmInfo.h"

#include <QLabel>

BusyDialogView::~BusyDialogView()
{
    closeBusy();
}

void BusyDialogView::showBusy(const QString &caption)
{
    closeBusy();
    m_dialog = new frmInfo(m_cancel, m_owner);
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog->setWindowTitle(caption);
    m_dialog->setModal(false);
    m_dialog->show();
}

void BusyDialogView::setBusyStatus(const QString &text)
{
    if (m_dialog)
        m_dialog->LabelStatus()->setText(text);
}

void BusyDialogView::closeBusy()
{
    if (m_dialog)
        m_dialog->close();
    m_dialog.clear();
}
