/*
 * Builds a message box text piece by piece in one string, lines parted by CR LF, and hands it with
 * title and style to the stored presenter. Showing resets nothing, so a caller that reuses the
 * object for another message runs init() first.
 */
#include "cError.h"

#include "ErrorText.h"

namespace {
const QString kLineBreak = QStringLiteral("\r\n");
}

cError::cError(MsgBox::Presenter presenter)
    : m_presenter(std::move(presenter))
{
    init();
}

void cError::init()
{
    m_text.clear();
    m_title.clear();
    m_buttons = MsgBox::Exclamation;
}

void cError::setErrnum(int fehlerNummer)
{
    // Text already collected is set off from the error block by an empty line.
    if (!m_text.isEmpty())
        newline(2);
    m_text += QStringLiteral("Der folgende Fehler ist aufgetreten :");
    m_text += kLineBreak;
    m_text += QStringLiteral("Error ") + QString::number(fehlerNummer) + QStringLiteral(" (") +
              errortext::description(fehlerNummer) + QLatin1Char(')');
    // Ends the block with an empty line, so text added by append() starts its own paragraph.
    newline(2);
}

void cError::append(const QString &text)
{
    m_text += text;
}

void cError::appendline(const QString &text)
{
    m_text += kLineBreak;
    m_text += text;
}

void cError::newline(int count)
{
    for (int i = 0; i < count; ++i)
        m_text += kLineBreak;
}

int cError::Show(const QString &sTitle)
{
    if (!sTitle.isEmpty())
        m_title = sTitle;
    // With an empty presenter nothing is shown and the caller gets the OK code.
    return m_presenter ? m_presenter(m_text, m_title, m_buttons) : MsgBox::Ok;
}

QString cError::logErrText(int fehlerNummer, const QString &procName, const QString &modName)
{
    QString out = QStringLiteral("Error ") + QString::number(fehlerNummer) + QStringLiteral(" (") +
                  errortext::description(fehlerNummer) + QLatin1Char(')');
    if (!procName.isEmpty())
        out += QStringLiteral(" in procedure ") + procName;
    if (!modName.isEmpty())
        out += QStringLiteral(" of module ") + modName;
    return out;
}
