#pragma once

#include "BusMifareHost.h"
#include "TagTypeLists.h"

#include <QList>
#include <QString>

class QComboBox;
class QDialog;
class QGroupBox;
class QWidget;
class CIniFile;
struct TransponderServices;

// Copies the transponder lists into combo boxes.
namespace transponderui {

void fillCombo(QComboBox *combo, const QList<mox::ListEntry> &list, int index);
mox::ReaderFamily readerFamily(qint32 deviceType, const CIniFile &ini);
qint32 maxNumBlocks(const CIniFile &ini);
// Selects the entry whose item data is `code`; false when none has it.
bool selectByItemData(QComboBox *combo, int code);
// The texts and item data of a combo box's entries.
QStringList comboTexts(const QComboBox *combo);
QList<int> comboCodes(const QComboBox *combo);
// A titled frame around one control.
QGroupBox *frameWith(const QString &title, QWidget *child);
// The busy window's text while a Mifare step waits for the card.
QString presentTransponderText(const QString &serial);
// Opens the busy window over the dialog while a Mifare conversation runs.
void showPresentTransponderInfo(const TransponderServices &services, const QString &serial,
                                const QString &caption);

// mox.copyListToCombo with the main window's serial numbers: entries with
// their tag types as item data, nothing chosen.
void copySerialNumbers(QComboBox *combo, const TransponderServices &services);
// Chooses in `tagTypes` the tag type the chosen serial number was read with
// (by list position, so the tag-type list's handlers run).
void selectTagTypeOfSerial(QComboBox *tagTypes, const QComboBox *serials);

// A data text too long for its blocks turns the boxes red; otherwise they
// take the window's colour.
void setWarning(QComboBox *combo, bool red);
// The transponder dialogs' frame: fixed size, title and close button only.
void setUpDialog(QDialog *dialog, const QString &objectName, const QString &title);
// An editable serial-number box that takes hexadecimal digits only and
// adds nothing to its list by itself.
void setUpSerialNumberBox(QComboBox *combo);
// Placement of the pinned dialogs: taken (or centred) when shown; on closing
// the pin is stored and the place only while pinned.
void restorePlacement(const TransponderServices &services, QWidget *dialog, const QString &section);
void savePlacement(const TransponderServices &services, QWidget *dialog, const QString &section,
                   bool pinned);

// The Mifare conversation's host over the dialogs' services.
BusMifareHost::Services mifareHostServices(const TransponderServices &services);

} // namespace transponderui
