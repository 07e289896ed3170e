#pragma once

#include <QList>
#include <QString>

class CIniFile;

// The strip of user command buttons: captions and commands per protocol mode
// in the settings file, and which page of them is shown.
class UserButtons
{
public:
    static constexpr int defaultNumUserButtons = 16;
    static constexpr int toolTipCommandLength = 60;

    struct Button
    {
        QString caption;
        QString command; // the button's tag
        QString toolTip;
    };

    // numUserButtons and userButtonsPerPage below 1 count as 1.
    UserButtons(int numUserButtons, int userButtonsPerPage);

    // mox.userButtonsSection: [kelvoButtons] in bus mode, [Buttons] in ASCII.
    static QString userButtonsSection(bool busMode);
    // The button's number, " - " and its command (cut to 60 characters and
    // "..." when longer).
    static QString toolTip(int index, const QString &command);

    void loadUserButtons(const CIniFile &ini, bool busMode);
    void loadShortcutButton(const CIniFile &ini, bool busMode, int index);
    void saveShortcutButton(CIniFile &ini, bool busMode, int index) const;
    // The button dialog closed with OK.
    void setButton(int index, const QString &caption, const QString &command);

    const Button &button(int index) const { return m_buttons.at(index); }
    int count() const { return int(m_buttons.size()); }
    int perPage() const { return m_perPage; }

    // Paging.
    int firstUserButton() const { return m_first; }
    void moreButtons();
    void previousButtons();
    // The indexes shown: first .. first + perPage - 1, as far as they exist.
    QList<int> visibleButtons() const;
    bool pagingShown(bool showShortCuts) const { return m_perPage < count() && showShortCuts; }

private:
    QList<Button> m_buttons;
    int m_perPage;
    int m_first = 0;
};
