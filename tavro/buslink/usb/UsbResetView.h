#pragma once

#include <QString>

// The message the USB reset procedure shows while the radio restarts.
struct UsbResetMessage
{
    QString title;
    QString text; // lines joined by CR LF
    QString optionCaption;
    bool optionChecked = false;
    bool showInfoImage = true;
    // The OK button stays disabled this long.
    qint32 okDelayMs = 0;
};

// The window of that message, as the procedure drives it: it opens the window
// with OK disabled, waits the delay, enables OK, closes the window itself when
// the option is ticked, and otherwise waits for the operator to close it.
class UsbResetView
{
public:
    virtual ~UsbResetView() = default;

    // Shows the message modal to the program, OK disabled.
    virtual void open(const UsbResetMessage &message) = 0;
    virtual bool isOpen() const = 0;
    // Enables OK with this caption.
    virtual void enableOk(const QString &caption) = 0;
    // The option box as it stands now.
    virtual bool optionTicked() const = 0;
    // Closes the window as OK does.
    virtual void pressOk() = 0;
    // The option's state at the last close with OK (false when there was
    // none); Esc and the like leave it.
    virtual bool optionChecked() const = 0;
};
