#pragma once

#include "TagTypeLists.h"

#include <QList>

class QComboBox;
class CIniFile;

// Copies the transponder lists into combo boxes.
namespace transponderui {

void fillCombo(QComboBox *combo, const QList<mox::ListEntry> &list, int index);
mox::ReaderFamily readerFamily(qint32 deviceType, const CIniFile &ini);
qint32 maxNumBlocks(const CIniFile &ini);
// Selects the entry whose item data is `code`; false when none has it.
bool selectByItemData(QComboBox *combo, int code);

} // namespace transponderui
