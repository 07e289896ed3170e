#pragma once

#include "MsgBox.h"

#include <QString>

class QWidget;

// The message box on the screen: a modal QMessageBox in the style's numbering
// (see MsgBox). Programs with windows hand presenter() to the objects that
// show boxes; the headless core's default only traces.
namespace MsgBoxWidgets {

// Shows a modal QMessageBox for the style and returns the pressed button's
// code. An empty title shows the program's title. A box closed without a
// button (Esc where there is no Cancel) reports the button Esc stands for.
int show(const QString &text, const QString &title, int style, QWidget *parent = nullptr);

// show() with the active window as parent.
MsgBox::Presenter presenter();

} // namespace MsgBoxWidgets
