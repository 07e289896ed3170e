#pragma once

#include "MsgBox.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// Opens a file or an address with the program the desktop associates with it
// (QDesktopServices), reporting the outcome as the desktop's execute
// operation numbers it: above 32 is success, 2 a file that is not there, 31
// nothing associated with it. Both the opener and the message box are
// injectable, so tests open nothing and show nothing.
class LinkStarter
{
public:
    static constexpr int Success = 42;
    static constexpr int ErrorFileNotFound = 2;
    static constexpr int ErrorNoAssociation = 31;

    using Opener = std::function<bool(const QUrl &)>;
    // Starts a program with its arguments, detached, without a shell.
    using Launcher = std::function<bool(const QString &program, const QStringList &arguments)>;
    using Trace = std::function<void(const QString &line)>;

    explicit LinkStarter(MsgBox::Presenter presenter = MsgBox::defaultPresenter(),
                         Opener opener = Opener());

    // A text with a scheme ("https:", "mailto:", "file:") is an address;
    // anything else is a path ("\" separates folders, relative to the current
    // folder).
    static QUrl urlOf(const QString &fileOrAddress);

    // Opens it; the result as described above. A local file that is not
    // there is not handed to the desktop.
    int execute(const QString &fileOrAddress) const;

    // Opens it and shows an error box on failure. Parameters go to a program
    // (a local executable file), split as a command line and handed over
    // directly, never through a shell. A document or address takes none: with
    // parameters it is refused (a trace line says why, and the box reports no
    // association), because opening it without them would silently do
    // something else than asked.
    void shellExecuteChecked(const QString &fileOrAddress, const QString &parameters = QString());

    void setLauncher(Launcher launcher) { m_launcher = std::move(launcher); }
    void setTrace(Trace trace) { m_trace = std::move(trace); }

    // The error box's text for an execute result.
    static QString failureText(int result);

private:
    MsgBox::Presenter m_presenter;
    Opener m_opener;
    Launcher m_launcher;
    Trace m_trace;
};
