#pragma once

#include <QObject>

#include <functional>

class QInputMethodEvent;
class QKeyEvent;
class QLineEdit;

// Sits on a text box and gives it the behaviour the program's entry fields
// share: a key filter that sees every typed character as its code-page code
// and may let it pass, replace it or drop it (with a beep), and selecting the
// whole text when the box gets the focus. Backspace, Enter and Esc reach the
// filter as 8, 13 and 27; keys without a character (arrows, Delete, Tab) and
// Ctrl shortcuts (copy, paste) are not filtered. Text that an input method or
// a compose sequence commits is filtered too, character by character, with
// one beep when any character is dropped.
class TextBoxFilter : public QObject
{
    Q_OBJECT

public:
    // Takes the typed code and changes it in place; 0 drops the key.
    using KeyRule = std::function<void(qint16 &keyAscii)>;

    // Installs a filter on `edit` (owned by it). `rule` may be empty.
    static TextBoxFilter *install(QLineEdit *edit, KeyRule rule, bool selectAllOnFocus);

    // What sounds when a key is dropped (the system beep; tests count).
    void setBeep(std::function<void()> beep) { m_beep = std::move(beep); }

signals:
    // A key was dropped (after the beep).
    void keyDropped();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TextBoxFilter(QLineEdit *edit, KeyRule rule, bool selectAllOnFocus);
    bool filterKey(QKeyEvent *key);
    bool filterCommit(QInputMethodEvent *input);
    void dropped();

    QLineEdit *m_edit;
    KeyRule m_rule;
    bool m_selectAllOnFocus;
    bool m_replacing = false;
    std::function<void()> m_beep;
};
