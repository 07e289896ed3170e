#pragma once

#include "UsbResetView.h"
#include "frmMessage.h"

// The USB reset message in the program's message window: modal to the
// program while the reset procedure waits in it.
class UsbResetMessageWindow : public UsbResetView
{
public:
    explicit UsbResetMessageWindow(QWidget *parent = nullptr);

    void open(const UsbResetMessage &message) override;
    bool isOpen() const override;
    void enableOk(const QString &caption) override;
    bool optionTicked() const override;
    void pressOk() override;
    bool optionChecked() const override;

    frmMessage &form() { return m_form; }

private:
    frmMessage m_form;
};
