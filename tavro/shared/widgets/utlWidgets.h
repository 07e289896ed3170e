#pragma once

#include "MsgBoxWidgets.h"

#include <QString>
#include <QtGlobal>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QWidget;
class TextBoxFilter;

// The window helpers of the utl module: centring and enabling windows and
// frames, filling and selecting combo boxes, the text input box, check boxes
// and the digit key filter. (The conversions of the module live in utl,
// without widgets.)
namespace utlWidgets {

// Moves `window` so that its centre lies on the centre of `reference`.
void centreForm(QWidget *window, QWidget *reference);

// Enables or disables every control of `window` whose direct container is
// `frame` (menus excepted; controls of a frame inside the frame are not
// touched), then the frame itself.
void enableFrame(QWidget *frame, QWidget *window, bool enabled);
// As enableFrame; image controls (labels showing a picture) directly in the
// frame are also shown when enabled and hidden when not.
void enableFrameAndImages(QWidget *frame, QWidget *window, bool enabled);

// Copies the serial-number list (texts and item data) into the combo box and
// selects its first entry, notifying, when there is one.
void fillSerialNumberCombo(QComboBox *combo, QListWidget *serialNumbers);
// Selects (notifying) the first entry whose item data equals `value`; no
// match leaves the selection as it was.
void selectComboByData(QComboBox *combo, qint32 value);
// Clears the combo box, adds first..last as hexadecimal texts of at least two
// digits, then selects (notifying) `indexToSelect` when it is below the
// number of entries (-1 clears the selection).
void fillHexCombo(QComboBox *combo, quint8 first, quint8 last, qint16 indexToSelect);

// The text input box: false on Cancel (text untouched), true and the entered
// text (possibly empty) on OK.
bool inputText(const QString &prompt, const QString &title, QString &text,
               QWidget *parent = nullptr);

// Brings the main window to the front. When that is not possible (no main
// window, or it is not shown) a message box says so and the program goes on.
void resetAppFocus(QWidget *mainWindow,
                   const MsgBox::Presenter &presenter = MsgBoxWidgets::presenter());

void setCheckBox(QCheckBox *box, bool value);

// Lets only digits, Backspace, Enter and Esc into the box; anything else
// beeps and is dropped.
TextBoxFilter *installDigitKeyFilter(QLineEdit *edit);

} // namespace utlWidgets
