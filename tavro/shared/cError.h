#pragma once

#include "MsgBox.h"

#include <QString>

// Builds a message step by step and shows it in a message box: error reports,
// questions and success notes alike. The text stays after Show, so a second
// Show shows the same message again.
class cError
{
public:
    // The presenter shows the box; the core's default only traces it, so
    // windows hand in MsgBoxWidgets::presenter().
    explicit cError(MsgBox::Presenter presenter = MsgBox::defaultPresenter());

    // Empty text and title, buttons 48 (exclamation icon, OK button).
    void init();

    // The message-box style (MsgBox button set | icon | default button).
    void setButtons(int newButtons) { m_buttons = newButtons; }
    void setTitle(const QString &titleString) { m_title = titleString; }
    // Appends the block that reports error number fehlerNummer.
    void setErrnum(int fehlerNummer);

    void append(const QString &text);
    // A line break, then the text.
    void appendline(const QString &text);
    void newline(int count);

    // Shows the message (a non-empty sTitle becomes the title first) and
    // returns the code of the pressed button (MsgBox::Ok, MsgBox::Yes, ...).
    int Show(const QString &sTitle = QString());

    // "Error <n> (<description>)[ in procedure <procName>][ of module <modName>]".
    static QString logErrText(int fehlerNummer, const QString &procName = QString(),
                              const QString &modName = QString());

    const QString &text() const { return m_text; }
    const QString &title() const { return m_title; }
    int buttons() const { return m_buttons; }

private:
    MsgBox::Presenter m_presenter;
    QString m_text;
    QString m_title;
    int m_buttons = MsgBox::Exclamation;
};
