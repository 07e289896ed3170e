/*
 * Turns a text into a URL, checks that a local target exists and passes it to the opener, or to
 * the launcher when parameters are given. Both ways yield a result number, and shellExecuteChecked
 * shows the message box for one of 32 or less. The constructor sets a working launcher, which
 * setLauncher can replace later.
 */
#include "LinkStarter.h"

#include "ProgramTitle.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

LinkStarter::LinkStarter(MsgBox::Presenter presenter, Opener opener)
    : m_presenter(std::move(presenter))
    , m_opener(std::move(opener))
{
    // The default argument is an empty function, and execute calls the opener without testing it,
    // which would throw.
    if (!m_opener)
        m_opener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    m_launcher = [](const QString &program, const QStringList &arguments) {
        return QProcess::startDetached(program, arguments);
    };
}

QUrl LinkStarter::urlOf(const QString &fileOrAddress)
{
    // Two letters at least, so a drive letter ("C:") does not pass for one.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (scheme.match(fileOrAddress).hasMatch())
        return QUrl(fileOrAddress);
    QString path = fileOrAddress;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QUrl::fromLocalFile(QDir::current().absoluteFilePath(path));
}

int LinkStarter::execute(const QString &fileOrAddress) const
{
    const QUrl url = urlOf(fileOrAddress);
    // The empty text needs its own test, because urlOf turns it into the current folder, which is
    // a valid URL and exists.
    if (fileOrAddress.isEmpty() || !url.isValid())
        return ErrorFileNotFound;
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile()))
        return ErrorFileNotFound;
    return m_opener(url) ? Success : ErrorNoAssociation;
}

void LinkStarter::shellExecuteChecked(const QString &fileOrAddress, const QString &parameters)
{
    int result = 0;
    if (parameters.trimmed().isEmpty()) {
        result = execute(fileOrAddress);
    } else {
        const QUrl url = urlOf(fileOrAddress);
        const QFileInfo target(url.isLocalFile() ? url.toLocalFile() : QString());
        if (url.isLocalFile() && !target.exists()) {
            result = ErrorFileNotFound;
        } else if (url.isLocalFile() && target.isFile() && target.isExecutable()) {
            // A folder can count as executable too, so isFile is tested as well. An empty launcher
            // and a failed start both end as 31.
            result = m_launcher && m_launcher(target.absoluteFilePath(),
                                              QProcess::splitCommand(parameters))
                         ? Success
                         : ErrorNoAssociation;
        } else {
            if (m_trace)
                m_trace(QStringLiteral("shellExecuteChecked: \"%1\" is no program, parameters "
                                       "\"%2\" refused")
                            .arg(fileOrAddress, parameters));
            result = ErrorNoAssociation;
        }
    }
    // Of the numbers set above, 42 returns here without a box, while 2 and 31 go on to it.
    if (result > 32)
        return;
    if (m_presenter)
        m_presenter(failureText(result), programTitle() + QStringLiteral(" LinkStarter"),
                    MsgBox::Critical);
}

QString LinkStarter::failureText(int result)
{
    QString text = QStringLiteral("Fehler bei der Ausführung.\r\nShellExecute : error ") +
                   QString::number(result);
    if (result == ErrorFileNotFound)
        text += QStringLiteral(" (file not found)");
    else if (result == ErrorNoAssociation)
        text += QStringLiteral(" (no file assoc)");
    return text;
}
