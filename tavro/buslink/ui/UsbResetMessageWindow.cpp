#include "UsbResetMessageWindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

UsbResetMessageWindow::UsbResetMessageWindow(QWidget *parent)
    : m_form(parent)
{}

void UsbResetMessageWindow::open(const UsbResetMessage &message)
{
    m_form.chkOption()->setText(message.optionCaption);
    m_form.chkOption()->setChecked(message.optionChecked);
    m_form.imgInfo()->setVisible(message.showInfoImage);
    m_form.setTitle(message.title);
    m_form.setText(message.text);
    // The reset procedure holds OK for its delay on its own clock.
    m_form.OKButton()->setEnabled(false);
    m_form.setWindowModality(Qt::ApplicationModal);
    m_form.show();
}

bool UsbResetMessageWindow::isOpen() const
{
    return m_form.isVisible();
}

void UsbResetMessageWindow::enableOk(const QString &caption)
{
    m_form.OKButton()->setText(caption);
    m_form.OKButton()->setEnabled(true);
}

bool UsbResetMessageWindow::optionTicked() const
{
    return m_form.chkOption()->isChecked();
}

void UsbResetMessageWindow::pressOk()
{
    // Also when the procedure ends early (the program closes) while OK is
    // still held.
    m_form.OKButton()->setEnabled(true);
    m_form.OKButton()->click();
}

bool UsbResetMessageWindow::optionChecked() const
{
    return m_form.optionChecked();
}
