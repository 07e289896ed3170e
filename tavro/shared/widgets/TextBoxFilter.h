#pragma once

#include <QObject>

#include <functional>

class QLineEdit;

// Sits on a text box and gives it the behaviour the program's entry fields
// share: a key filter that sees every typed character as its code-page code
// and may let it pass, replace it or drop it (with a beep), and selecting the
// whole text when the box gets the focus. Backspace, Enter and Esc reach the
// filter as 8, 13 and 27; keys without a character (arrows, Delete, Tab) and
// Ctrl shortcuts (copy, paste) are not filtered.
class TextBoxFilter : public QObject
{
    Q_OBJECT

public:
    // Takes the typed code and changes it in place; 0 drops the key.
    using KeyRule = std::function<void(qint16 &keyAscii)>;

    // Installs a filter on `edit` (owned by it). `rule` may be empty.
    static TextBoxFilter *install(QLineEdit *edit, KeyRule rule, bool selectAllOnFocus);

signals:
    // A key was dropped (after the beep).
    void keyDropped();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TextBoxFilter(QLineEdit *edit, KeyRule rule, bool selectAllOnFocus);

    QLineEdit *m_edit;
    KeyRule m_rule;
    bool m_selectAllOnFocus;
    bool m_replacing = false;
};
