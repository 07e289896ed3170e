#pragma once

#include "MsgBox.h"

#include <QString>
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

    explicit LinkStarter(MsgBox::Presenter presenter = MsgBox::defaultPresenter(),
                         Opener opener = Opener());

    // A text with a scheme ("https:", "mailto:", "file:") is an address;
    // anything else is a path ("\" separates folders, relative to the current
    // folder).
    static QUrl urlOf(const QString &fileOrAddress);

    // Opens it; the result as described above. A local file that is not
    // there is not handed to the desktop.
    int execute(const QString &fileOrAddress) const;

    // Opens it and shows an error box on failure. `parameters` are for
    // programs, which are not started from here; documents and addresses
    // take none.
    void shellExecuteChecked(const QString &fileOrAddress, const QString &parameters = QString());

    // The error box's text for an execute result.
    static QString failureText(int result);

private:
    MsgBox::Presenter m_presenter;
    Opener m_opener;
};
