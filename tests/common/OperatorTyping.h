#pragma once

#include "DeliveredWait.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace testsupport {

// Types `text` into the edit field of an editable combo box as an operator
// does: the box's window shown and active, the field focused (Qt completes
// only what is typed into a focused field), its old text cleared. False when
// the field could not take the focus.
inline bool typeIntoCombo(QComboBox *combo, const QString &text)
{
    QLineEdit *edit = combo->lineEdit();
    if (!edit)
        return false;
    QWidget *window = combo->window();
    window->show();
    window->raise();
    window->activateWindow();
    if (!DeliveredWait::until([&] { return window->isActiveWindow(); }))
        return false;
    edit->setFocus(Qt::OtherFocusReason);
    if (!DeliveredWait::until([&] { return edit->hasFocus(); }))
        return false;
    edit->clear();
    QTest::keyClicks(edit, text);
    return true;
}

} // namespace testsupport
