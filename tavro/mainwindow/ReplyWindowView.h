#pragma once

#include <QString>

// The parts of the main window the reply side shows things in: the version
// label and its tip, the error-message window, the message window, the
// window's visibility. MDIForm1ReplyView implements it; headless runs have
// none.
class ReplyWindowView
{
public:
    virtual ~ReplyWindowView() = default;

    virtual bool windowVisible() const = 0;
    virtual QString versionLabel() const = 0;
    virtual void setVersionLabel(const QString &line) = 0;
    // The tip over the version label ("version information received" and the
    // model name when there is one); the main window is activated after.
    virtual void popUpVersionTip(const QString &modelName) = 0;
    virtual void hideVersionTip() = 0;
    // A line of the error-message window, which is then shown.
    virtual void showBusErrorLine(const QString &line) = 0;
    // The modal message window, with or without its info image.
    virtual void showMessage(const QString &title, const QString &text, bool infoImage) = 0;
    virtual void activateMainWindow() = 0;
    // The busy dialog, modeless over the main window, and its end.
    virtual void showBusyInfo(const QString &caption, const QString &status) = 0;
    virtual void hideBusyInfo() = 0;
};
