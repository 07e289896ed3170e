/*
 * Holds the captions, commands and tool tips of the user buttons and shows them page by page.
 * Loading and saving use one ini section per mode, with keys made of the button's index and
 * "Caption" or "Command". m_first is the index of the first button on the current page; the paging
 * methods move it by whole pages and visibleButtons() derives the page from it.
 */
#include "UserButtons.h"

#include "CIniFile.h"

// At least one button and one per page: previousButtons() divides by m_perPage, and a page size of
// 0 would never move on.
UserButtons::UserButtons(int numUserButtons, int userButtonsPerPage)
    : m_buttons(qMax(1, numUserButtons))
    , m_perPage(qMax(1, userButtonsPerPage))
{}

QString UserButtons::userButtonsSection(bool busMode)
{
    return busMode ? QStringLiteral("kelvoButtons") : QStringLiteral("Buttons");
}

QString UserButtons::toolTip(int index, const QString &command)
{
    const QString shown = command.size() > toolTipCommandLength
                              ? command.left(toolTipCommandLength) + QStringLiteral("...")
                              : command;
    return QString::number(index) + QStringLiteral(" - ") + shown;
}

void UserButtons::loadUserButtons(const CIniFile &ini, bool busMode)
{
    for (int i = 0; i < count(); ++i)
        loadShortcutButton(ini, busMode, i);
}

void UserButtons::loadShortcutButton(const CIniFile &ini, bool busMode, int index)
{
    const QString section = userButtonsSection(busMode);
    // The index is not checked here; it must lie between 0 and count() - 1.
    Button &b = m_buttons[index];
    b.caption =
        ini.GetString(section, QString::number(index) + QStringLiteral("Caption"), QString());
    b.command =
        ini.GetString(section, QString::number(index) + QStringLiteral("Command"), QString());
    // The tool tip is not stored in the ini file, so it is built anew whenever the command
    // changes.
    b.toolTip = toolTip(index, b.command);
}

void UserButtons::saveShortcutButton(CIniFile &ini, bool busMode, int index) const
{
    const QString section = userButtonsSection(busMode);
    const Button &b = m_buttons.at(index);
    ini.WriteString(section, QString::number(index) + QStringLiteral("Caption"), b.caption);
    ini.WriteString(section, QString::number(index) + QStringLiteral("Command"), b.command);
}

void UserButtons::setButton(int index, const QString &caption, const QString &command)
{
    Button &b = m_buttons[index];
    b.caption = caption;
    b.command = command;
    b.toolTip = toolTip(index, command);
}

void UserButtons::moreButtons()
{
    m_first += m_perPage;
    // With 10 buttons and 4 per page, m_first runs 0, 4, 8; the next step gives 12, past index 9,
    // and wraps to 0.
    if (m_first > count() - 1)
        m_first = 0;
}

void UserButtons::previousButtons()
{
    m_first -= m_perPage;
    // Start of the last page: for 10 buttons and 4 per page, 4 * (9 / 4) = 8 by integer division.
    // Using count() - 1 avoids an empty page when the count is a multiple of the page size.
    if (m_first < 0)
        m_first = m_perPage * ((count() - 1) / m_perPage);
}

QList<int> UserButtons::visibleButtons() const
{
    QList<int> out;
    // The last page may be shorter: from 8, with 10 buttons, it holds 8 and 9.
    for (int i = m_first; i < m_first + m_perPage && i < count(); ++i)
        out << i;
    return out;
}
