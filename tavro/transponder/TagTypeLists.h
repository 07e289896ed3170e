#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// The choices every HF/LF transponder dialog offers: tag types, start blocks
// and block counts. The lists are plain data so the dialogs only copy them
// into their combo boxes (entry text, item data) and the rules stay testable
// without widgets.
namespace mox {

struct ListEntry
{
    QString text;
    qint16 itemData = 0;
    bool operator==(const ListEntry &) const = default;
};

// What the lists depend on besides the device type: the [Boj]
// "oldTagTypes" setting and the model variant of a 0x203C reader.
struct ReaderFamily
{
    qint32 deviceType = 0;
    int readerModelVariant = 0;
    bool oldTagTypes = false;
};

// The model variant that only reads EM4002 tags.
constexpr int VariantEm4002Only = 3;
// Code of Mifare cards on desktop programmers.
constexpr qint16 TagTypeMifare = 20;

// The position a list of `count` entries selects for `index`: the index
// itself, the first entry when the index lies beyond the end, and -1 (no
// selection) for an empty list or a negative index.
int chooseIndex(int count, int index);

// The tag-type list of the reader: LF, variant, UHF or HF list by device type.
// `restricted` leaves out the LF families' read-only types (write, lock and
// AFI dialogs).
QList<ListEntry> tagTypeList(const ReaderFamily &family, bool restricted);
QList<ListEntry> hfTagTypes(qint32 deviceType);
QList<ListEntry> uhfTagTypes();
QList<ListEntry> lfTagTypes(bool restricted);
QList<ListEntry> variantTagTypes(const ReaderFamily &family, bool restricted);

// "0".."255" (position = block number), or the single "1" for the LF
// families.
QList<ListEntry> blockNumberList(qint32 deviceType);
// "1".."N" with N from [Options] "MaxNumBlocks" (`maxNumBlocksSetting`, read
// as a 16-bit value): above 255 gives 255, the LF families give 1, 0 gives
// 9; a negative value gives an empty list.
QList<ListEntry> blockCountList(qint32 deviceType, qint32 maxNumBlocksSetting);

} // namespace mox
