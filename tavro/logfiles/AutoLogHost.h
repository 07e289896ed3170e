#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the AutoLog needs of the windows above it: the main window's
// visibility, the data window's caption and lines, the HTTP server's data
// list, the dialogs and the notices. Every call has a harmless default, so a
// program part without windows (and a test) overrides only what it needs.
class AutoLogHost
{
public:
    virtual ~AutoLogHost() = default;

    // frmData.setCaption: the data window shows the log state in its caption.
    virtual void refreshDataCaption() {}
    // Every logged text, before its stamp, for the HTTP server's data list
    // (the host knows whether the server is on and its window open).
    virtual void feedHttpData(const QString &text) { Q_UNUSED(text); }

    // A message box; answers the pressed button's code (MsgBox::).
    virtual int messageBox(const QString &text, const QString &title, int style)
    {
        Q_UNUSED(text);
        Q_UNUSED(title);
        Q_UNUSED(style);
        return 1;
    }
    // The hourglass pointer on or off.
    virtual void waitCursor(bool on) { Q_UNUSED(on); }

    // The file dialog of "Select Existing Logfile..." (create false: the
    // file must exist) or "Create New Logfile..." (create true: asks before
    // overwriting). `filter` is pairs of description and pattern joined by
    // "|". An empty answer means Cancel.
    struct FileChoice
    {
        bool create = false;
        QString title;
        QString filter;
        QString startFolder;
        QString proposedName;
    };
    virtual QString chooseLogFile(const FileChoice &choice)
    {
        Q_UNUSED(choice);
        return QString();
    }
    // The input box of "Write to Logfile..."; no value on Cancel.
    virtual std::optional<QString> askComment(const QString &prompt, const QString &title,
                                              const QString &defaultText)
    {
        Q_UNUSED(prompt);
        Q_UNUSED(title);
        Q_UNUSED(defaultText);
        return std::nullopt;
    }
    // The data window's lines as shown (with their counts).
    virtual QStringList dataWindowLines() const { return {}; }
    // After a written entry: the notice frmLogSuccess with this text, when
    // [Options] "ShowLogSuccess" is on (the host knows the setting).
    virtual void showLogSuccess(const QString &text) { Q_UNUSED(text); }
};
