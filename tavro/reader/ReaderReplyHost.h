#pragma once

#include <QString>

// The main window as the bus and ASCII reply handlers see it: whether it is
// shown, its version label and tip, its error-message window and the box for
// unexpected data. The main window's reply view implements it (the headless
// stand-in while there is no window); tests use fakes.
class ReaderReplyHost
{
public:
    virtual ~ReaderReplyHost() = default;

    // The main window is shown (it is hidden while the configuration program
    // runs: replies are then recorded but not parsed).
    virtual bool mainWindowVisible() const = 0;
    // The message box titled "unexpected data received" with the received
    // frame as hexadecimal text.
    virtual void showUnexpectedData(const QString &frameHex) = 0;
    // A line of the error-message window, which is then shown.
    virtual void showBusErrorLine(const QString &line) = 0;

    // ---- Version label ------------------------------------------------------
    virtual QString versionLabel() const = 0;
    virtual void setVersionLabel(const QString &line) = 0;
    // Pops up the version tip over the version label (with the model name,
    // empty when the type has none) and activates the main window.
    virtual void popUpVersionTip(const QString &modelName) = 0;
};
