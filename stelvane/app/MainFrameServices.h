#pragma once

#include <QString>

#include <memory>

class CStatusSink;

// What the application asks of its main frame. The frame registers itself
// with the application when it is built and unregisters when it goes; tests
// register a fake.
class MainFrameServices
{
public:
    virtual ~MainFrameServices() = default;

    // Posts a worker notification to the frame's thread; callable from any
    // thread.
    virtual void postNotify(int code, qint64 value) = 0;
    // Posts a command as if it had been chosen.
    virtual void postCommand(int id) = 0;
    // Puts the idle text back into the status line.
    virtual void showIdleStatus() = 0;
    // A modal message box owned by the frame with the application's caption;
    // `type` gives its buttons, icon and default button, the result is the
    // button pressed (msgbox:: in MessageBoxType.h).
    virtual int messageBox(const QString &text, int type) = 0;
    // The reload question for a changed file; true for Yes. *automatic tells
    // whether "Choose the given answer automatically from now on" was ticked.
    virtual bool askReload(const QString &fileName, bool *automatic) = 0;
    virtual void showAbout() = 0;
    virtual void closeFrame() = 0;
    virtual void focusPane(bool next) = 0;

    // Queued from any thread (the worker's reports): the status line text
    // changed; a job's progress window is to show, change or go after
    // `delayMs`; a warning box.
    virtual void postStatusIdle() {}
    virtual void postProgress(std::weak_ptr<CStatusSink> sink, bool active, const QString &text,
                              int delayMs)
    {
        Q_UNUSED(sink);
        Q_UNUSED(active);
        Q_UNUSED(text);
        Q_UNUSED(delayMs);
    }
    virtual void postMessageBox(const QString &text) { Q_UNUSED(text); }
    // An error box with its own title (error icon, topmost).
    virtual void postErrorBox(const QString &text, const QString &title)
    {
        Q_UNUSED(title);
        postMessageBox(text);
    }
    // The HTML view's start page ("&Start Screen"), when the view exists.
    virtual void showStartScreen() {}
    // "Open &WebInterface": the HTML view's cookie test page leading on to
    // that address, when the view exists.
    virtual void showCookieTestPage(const QString &url) { Q_UNUSED(url); }
};
