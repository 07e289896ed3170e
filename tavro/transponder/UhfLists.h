#pragma once

#include "TagTypeLists.h"

#include <QList>
#include <QtGlobal>

// The combo-box lists the UHF read, write and lock dialogs share: UHF tag
// types and EPC class 1 Gen 2 chip types (entry text, item data = code).
// These differ from the UHF entries of the HF dialogs' tag-type list
// (mox::uhfTagTypes).
namespace modUHF {

// "---" 0, then the chips in the order the dialogs show them.
QList<mox::ListEntry> gen2ChipTypes();
// The UHF tag types; a reader of the Gen2 generation is offered "EPC class
// 1 GEN 2" alone.
QList<mox::ListEntry> uhfTagTypes(qint32 deviceType);
// The tag types whose blocks the lock dialog can lock on a UHF reader.
QList<mox::ListEntry> uhfLockTagTypes();

// The position of the first entry whose item data is `code`, -1 for none.
int indexOfCode(const QList<mox::ListEntry> &list, qint32 code);
// What the fillers select. The tag-type list falls back to its first entry;
// the chip and lock lists stay without selection (-1) for a code they lack.
int tagTypeSelection(const QList<mox::ListEntry> &list, qint32 tagType);
inline int chipSelection(const QList<mox::ListEntry> &list, qint32 chip)
{
    return indexOfCode(list, chip);
}
inline int lockTagTypeSelection(const QList<mox::ListEntry> &list, qint32 tagType)
{
    return indexOfCode(list, tagType);
}

} // namespace modUHF
