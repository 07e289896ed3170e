#pragma once

#include <QString>

// The common message window the reader error boxes use (the program's
// message window with its "don't show again" box hidden and its info image
// shown), with the pointer reset and the system sounds. The main window
// implements it; tests use fakes.
class ReaderMessageWindow
{
public:
    virtual ~ReaderMessageWindow() = default;

    // The screen pointer back to the default shape.
    virtual void resetCursor() = 0;
    // A system sound by its alias ("SystemHand", "SystemExclamation"),
    // asynchronously; nothing for an unknown name.
    virtual void playSystemSound(const QString &name) = 0;
    // Shows the window modally with its full title and text.
    virtual void showMessage(const QString &title, const QString &text) = 0;
    // The same without the info image.
    virtual void showPlainMessage(const QString &title, const QString &text)
    {
        showMessage(title, text);
    }
    // Activates the main window.
    virtual void activateMainWindow() = 0;
};
