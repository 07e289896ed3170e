#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QtGlobal>

class CIniFile;
class QAbstractItemModel;
class QFont;

// The general functions of the command module: hexadecimal text of numbers,
// bytes and characters, the hexadecimal key filter, byte access, file names,
// recent-entry lists and fonts kept in the settings file. (The parts that
// work on controls are in moxWidgets.)
namespace mox {

// Hexadecimal text in capitals without leading zeros, at least two digits:
// 5 gives "05", 171 "AB", 256 "100", -1 "FFFF".
QString hex2(qint16 value);
// Two upper-case digits per byte, no separator.
QString hexFromBytes(QByteArrayView bytes);
// The code-page code of each character as two digits ("AB" gives "4142").
QString hexFromText(QStringView text);
// True when any character lies below "0" or above "F" in code order (so ":"
// passes and "a" does not); false for an empty text.
bool isNotHex(QStringView text);
// Key filter of hexadecimal entry fields: Backspace, Enter, Esc and "0" to
// "9" pass; "a" to "f" become "A" to "F"; "A" to "F" pass; anything else
// becomes 0, which drops the key (the text box beeps).
void hexKeyFilter(qint16 &keyAscii);

// The byte at position `n` counted from 1; 0 beyond the end (and for a
// position below 1).
quint8 byteAt(QByteArrayView bytes, qint16 n);
// high * 256 + low as a signed 16-bit number (FE FF gives -2).
inline qint16 bytesToInt16(quint8 low, quint8 high)
{
    return static_cast<qint16>(static_cast<quint16>(high << 8 | low));
}

// The text after the last "." of the whole text; empty without one.
QString fileExtension(QStringView fileName);
// True when the path names an ordinary file that is not hidden; wildcards
// ("*", "?") in the file name match any such file in the folder. Folders are
// not files. "\" counts as a folder separator.
bool fileExists(const QString &path);

// Recent-entry lists. Both work on the item model of a list box or combo box
// (entry text in Qt::DisplayRole, item data in Qt::UserRole), so windows pass
// their control's model.
//
// Puts `text` at the top of the list with `itemData`. A text already in the
// list (exact comparison) moves to the top and the result is true; a new
// text drops the oldest entry first when the list holds more than 100, and
// the result is false. Callers announce a text only when it is new.
bool addRecentToList(QAbstractItemModel *list, const QString &text, qint32 itemData);
// Puts `text` at the top of the combo box's list (no item data): an entry
// equal to `text` moves to the top; a new text drops the last entry first
// when there are more than `maximum`.
void addRecentToCombo(QAbstractItemModel *list, const QString &text, qint16 maximum);

// Fonts in a section of the settings file: "name", "size" (points, rounded
// with halves to even), "bold" and "italic" (1 or 0).
void saveFont(CIniFile &ini, const QFont &font, const QString &sectionName);
// Applies the section to `font`: a name and a size only when stored (and
// known to the system, and above 0), bold and italic always (missing reads
// as off).
void loadFont(CIniFile &ini, QFont &font, const QString &sectionName);

} // namespace mox
