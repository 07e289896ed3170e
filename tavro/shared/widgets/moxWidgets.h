#pragma once

#include <QtGlobal>

class CIniFile;
class QComboBox;
class QLineEdit;
class QListWidget;
class QString;
class QWidget;
class TextBoxFilter;

// The window helpers of the mox module: selecting and copying combo-box
// entries, selecting a text box's text, the hexadecimal key filter and fonts
// on controls. (The module's conversions live in mox, without widgets.)
namespace moxWidgets {

// Selects the first entry whose item data equals `value`: silently with
// `useMessage`, otherwise notifying. No match leaves the selection alone.
void selectComboByItemData(QComboBox *combo, qint32 value, bool useMessage);
// The combo box becomes a copy of the list's entries with their item data,
// nothing selected.
void copyListToCombo(QComboBox *combo, QListWidget *list);
void selectAllText(QLineEdit *edit);
// Selects the whole text whenever the box gets the focus.
TextBoxFilter *installSelectAllOnFocus(QLineEdit *edit);
// Lets hexadecimal digits (a to f as A to F), Backspace, Enter and Esc into
// the box; anything else beeps and is dropped.
TextBoxFilter *installHexKeyFilter(QLineEdit *edit);

// A control's display font kept in a section of the settings file (see
// mox::saveFont, mox::loadFont): loading applies the stored name, size, bold
// and italic to the control's font.
void saveControlFont(CIniFile &ini, const QWidget *control, const QString &sectionName);
void loadControlFont(CIniFile &ini, QWidget *control, const QString &sectionName);

} // namespace moxWidgets
