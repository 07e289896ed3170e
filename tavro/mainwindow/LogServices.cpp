/*
 * Gives the automatic log its way to the user and to the program's windows. Calls arrive through
 * the host interface and go on to the application's presenter, to Qt dialogs over the main window,
 * or to the HTTP and data windows. The two windows are held in guarded pointers, so one that has
 * been destroyed reads as null. Answers go back as return values, with an empty optional for a
 * cancelled comment.
 */
#include "LogServices.h"

#include "TavroApp.h"
#include "frmHttp.h"
#include "frmLogSuccess.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>

LogServices::LogServices(TavroApp &app)
    : m_app(app)
{}

void LogServices::refreshDataCaption()
{
    if (dataCaption)
        dataCaption();
}

void LogServices::feedHttpData(const QString &text)
{
    if (m_app.settings.http.server && m_httpWindow)
        m_httpWindow->addDataString(text);
}

int LogServices::messageBox(const QString &text, const QString &title, int style)
{
    return m_app.presenter(text, title, style);
}

void LogServices::waitCursor(bool on)
{
    // Qt keeps override cursors on a stack, so a call with true needs a matching call with false,
    // or the wait cursor stays.
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

QString LogServices::dialogFilter(const QString &pairs)
{
    const QStringList parts = pairs.split(u'|');
    QStringList filters;
    // "Log|*.log|All|*.*" gives "Log (*.log);;All (*.*)". The bound i + 1 drops a description left
    // without a pattern at the end.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i].trimmed() + QStringLiteral(" (") + parts[i + 1].trimmed() + u')';
    return filters.join(QStringLiteral(";;"));
}

QString LogServices::chooseLogFile(const FileChoice &choice)
{
    const QString start = QDir(choice.startFolder).filePath(choice.proposedName);
    const QString filter = dialogFilter(choice.filter);
    if (choice.create)
        return QFileDialog::getSaveFileName(m_mainWindow, choice.title, start, filter);
    return QFileDialog::getOpenFileName(m_mainWindow, choice.title, start, filter);
}

std::optional<QString> LogServices::askComment(const QString &prompt, const QString &title,
                                               const QString &defaultText)
{
    bool ok = false;
    const QString text = QInputDialog::getText(m_mainWindow, title, prompt.trimmed(),
                                               QLineEdit::Normal, defaultText, &ok);
    // Cancel returns no value, while OK on an empty field returns an empty string, so the caller
    // can tell the two apart.
    if (!ok)
        return std::nullopt;
    return text;
}

QStringList LogServices::dataWindowLines() const
{
    return dataLines ? dataLines() : QStringList();
}

void LogServices::showLogSuccess(const QString &text)
{
    if (!m_app.settings.showLogSuccess)
        return;
    frmLogSuccess notice(m_mainWindow);
    notice.setText(text);
    notice.exec();
    if (notice.dontShowAgain()) {
        m_app.iniFile.WriteNumber(QStringLiteral("Options"), QStringLiteral("ShowLogSuccess"), 0);
        m_app.settings.showLogSuccess = false;
    }
}
