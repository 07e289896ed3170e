/*
 * Turns operator choices in the UHF read and write dialogs into display values and finally into a
 * tag command. m_settings holds the values to keep, m_shown what the controls display, and m_kept
 * the tag type and chip by which areas are looked up. A new tag type, chip or reader leads to
 * refreshMemoryAreas, which sets the count limit and the areas; a chosen area passes through
 * applyArea into start block and count. In the write dialog these paths end in updateDataLength,
 * whose result limits the bytes writeRequest may take.
 */
#include "UhfTagDialogModel.h"

#include "HexPairs.h"
#include "TagFunctionRequest.h"
#include "UhfLists.h"

#include <QtEndian>

namespace transponder {
namespace {

// Tag types whose serial number is a 12-byte EPC taken from its start.
constexpr qint32 TagTypeEpc11 = 11;
constexpr int EpcSerialBytes = 12;
constexpr int Ata5590SerialBytes = 16;
constexpr int Ata5590UidSerialBytes = 6;
constexpr int DefaultSerialBytes = 8;
// Stands in when no block size is chosen, which also keeps the divisor in writeRequest above zero.
constexpr qint16 DefaultWriteBlockSize = 2;

const QString ReadCaption = QStringLiteral("sending command READ BLOCK");
const QString ReadWithPasswordCaption = QStringLiteral("executing READ");
const QString WriteCaption = QStringLiteral("sending command WRITE BLOCK(S)");
const QString WriteWithPasswordCaption = QStringLiteral("executing WRITE");

// Decides both the length and the padding side of a serial number, so uhfSerialLength and
// uhfSerialNumberBytes stay in step.
bool epcSerial(qint32 tagType)
{
    return tagType == TagTypeEpc11 || tagType == uhftag::Gen2;
}

// Cuts or fills the password to the four bytes that qFromBigEndian reads. A short one is filled at
// the end: the bytes 12 34 give 0x12340000.
quint32 passwordValue(const QByteArray &bytes)
{
    QByteArray four = bytes.left(AccessPasswordBytes);
    four.append(QByteArray(AccessPasswordBytes - four.size(), '\0'));
    return qFromBigEndian<quint32>(four.constData());
}

} // namespace

int uhfSerialLength(qint32 tagType)
{
    if (epcSerial(tagType))
        return EpcSerialBytes;
    if (tagType == uhftag::Ata5590)
        return Ata5590SerialBytes;
    if (tagType == uhftag::Ata5590Uid)
        return Ata5590UidSerialBytes;
    return DefaultSerialBytes;
}

QByteArray uhfSerialNumberBytes(const QString &text, qint32 tagType)
{
    const QByteArray bytes = hexPairsToBytes(text);
    const int n = uhfSerialLength(tagType);
    // An EPC keeps its start: AA BB becomes AA BB and ten zero bytes. The other types keep their
    // end: with a length of 6, the bytes 01 to 08 become 03 to 08.
    if (epcSerial(tagType)) {
        QByteArray out = bytes.left(n);
        return out.append(QByteArray(n - out.size(), '\0'));
    }
    const QByteArray last = bytes.right(n);
    return QByteArray(n - last.size(), '\0') + last;
}

QList<qint16> uhfBlockSizes()
{
    return {1, 2, 4, 8, 12};
}

UhfTagDialogModel::UhfTagDialogModel(UhfDialogKind kind, qint32 deviceType,
                                     const UhfTagSettings &settings)
    : m_kind(kind)
    , m_deviceType(deviceType)
    , m_settings(settings)
{
    // A stored block outside 0 to 255 leaves the text empty, so startValid stays false until a
    // block is typed or an area fills the box.
    if (m_settings.StartBlock >= 0 && m_settings.StartBlock <= UhfLastStartBlock)
        m_shown.startText = QString::number(m_settings.StartBlock);
    // Comes before the tag type, whose refresh may replace this size with the one the tag
    // prescribes.
    if (m_kind == UhfDialogKind::Write)
        chooseBlockSize(m_settings.BlockSize);
    // Each of the two calls refreshes the areas. During the first no chip is chosen yet, so the
    // areas are worked out for chip 0; the second brings in the stored chip.
    chooseTagType(modUHF::tagTypeSelection(tagTypes(), m_settings.TagType));
    chooseChip(modUHF::chipSelection(chipTypes(), m_settings.ChipType));
}

QList<mox::ListEntry> UhfTagDialogModel::tagTypes() const
{
    return modUHF::uhfTagTypes(m_deviceType);
}

QList<mox::ListEntry> UhfTagDialogModel::chipTypes() const
{
    return modUHF::gen2ChipTypes();
}

void UhfTagDialogModel::chooseTagType(int index)
{
    const QList<mox::ListEntry> list = tagTypes();
    // An index outside the list clears the selection. The stored tag type then keeps its last
    // value, while the area lookup in m_kept works with 0.
    m_tagTypeIndex = index >= 0 && index < list.size() ? index : -1;
    if (m_tagTypeIndex >= 0) {
        m_settings.TagType = qint16(list[m_tagTypeIndex].itemData);
        m_kept.setTransponderKennung(m_settings.TagType);
    } else {
        m_kept.setTransponderKennung(0);
    }
    refreshMemoryAreas();
}

void UhfTagDialogModel::chooseChip(int index)
{
    const QList<mox::ListEntry> list = chipTypes();
    // Same rule as for the tag type: without a selection the stored chip stays, and both m_kept
    // and the refresh use chip 0.
    m_chipIndex = index >= 0 && index < list.size() ? index : -1;
    if (m_chipIndex >= 0) {
        m_settings.ChipType = qint16(list[m_chipIndex].itemData);
        m_kept.setChipKennung(m_settings.ChipType);
    } else {
        m_kept.setChipKennung(0);
    }
    refreshMemoryAreas();
}

void UhfTagDialogModel::chooseTagTypeCode(qint32 code)
{
    const int index = modUHF::indexOfCode(tagTypes(), code);
    // An unlisted code is dropped here, because chooseTagType(-1) would clear the present
    // selection.
    if (index >= 0)
        chooseTagType(index);
}

void UhfTagDialogModel::refreshMemoryAreas()
{
    CTransponder model;
    model.setLeserKennung(m_deviceType);
    model.setTransponderKennung(m_settings.TagType);
    model.setChipKennung(m_chipIndex >= 0 ? chipTypes()[m_chipIndex].itemData : 0);

    const bool read = m_kind == UhfDialogKind::Read;
    const qint16 max = read ? model.maxBlocksLesen() : model.maxBlocksSchreiben();
    // The cap only lowers the stored count. If a tag allows 8 blocks, a count of 20 becomes 8 and
    // stays 8 when a tag with a higher limit follows.
    if (m_settings.NumberOfBlocks > max)
        m_settings.NumberOfBlocks = max;
    // Must be set before an area is chosen below, since applyArea compares the area's count with
    // it.
    m_shown.countMax = max;
    m_shown.count = m_settings.NumberOfBlocks >= 1 ? m_settings.NumberOfBlocks : 0;
    m_shown.gen2 = m_settings.TagType == uhftag::Gen2;

    if (read) {
        m_shown.areas = model.speicherToListbox(false);
        m_shown.areaIndex = -1;
        // Chosen again as by a click, so the area applies again.
        if (const int i = modUHF::indexOfCode(m_shown.areas, m_settings.QuickSelect); i >= 0)
            chooseArea(i);
        return;
    }
    // A size of 0 leaves the operator's choice alone; another size replaces it, provided
    // uhfBlockSizes offers it.
    if (model.blockSize() != 0)
        chooseBlockSize(model.blockSize());
    m_shown.areas = model.speicherToListbox(true);
    m_shown.areaIndex = -1;
    m_shown.areaRows = model.speicherToListView(true);
    m_shown.areaRowIndex = -1;
    // The write dialog only marks the row of the stored area. Start block and count are not
    // applied again, unlike in the read branch above.
    for (int i = 0; i < m_shown.areaRows.size(); ++i)
        if (m_shown.areaRows[i].id == m_settings.QuickSelect) {
            m_shown.areaRowIndex = i;
            break;
        }
    // The cap above may have lowered the count, so the editable length is worked out again.
    updateDataLength();
}

void UhfTagDialogModel::chooseArea(int index)
{
    if (index < 0 || index >= m_shown.areas.size())
        return;
    m_shown.areaIndex = index;
    m_settings.QuickSelect = m_shown.areas[index].itemData;
    applyArea(m_settings.QuickSelect);
}

void UhfTagDialogModel::chooseAreaRow(int row)
{
    if (row < 0 || row >= m_shown.areaRows.size())
        return;
    m_shown.areaRowIndex = row;
    m_settings.QuickSelect = m_shown.areaRows[row].id;
    applyArea(m_settings.QuickSelect);
}

void UhfTagDialogModel::applyArea(qint32 areaId)
{
    qint16 start = 0;
    qint16 end = 0;
    // The present count goes into the lookup and is read again after it; a result of zero or less
    // leaves the boxes and settings untouched.
    qint16 count = m_settings.NumberOfBlocks;
    m_kept.setMemoryParameters(areaId, start, end, count);
    if (count <= 0)
        return;
    // The boxes show the area; the read dialog's settings keep their values
    // (Read! takes the texts of the boxes).
    m_shown.startFirst = start;
    m_shown.startLast = end;
    m_shown.startText = QString::number(start);
    // A count beyond the box's range leaves the shown count as it was.
    if (count <= m_shown.countMax)
        m_shown.count = count;
    if (m_kind == UhfDialogKind::Write) {
        m_settings.StartBlock = start;
        m_settings.NumberOfBlocks = count;
        updateDataLength();
    }
}

// Breaks the link to a predefined area once the operator departs from it. With QuickSelect still
// set, the next refreshMemoryAreas of the read dialog would choose the area again and overwrite
// the typed start block.
void UhfTagDialogModel::clearQuickSelect()
{
    m_shown.areaIndex = -1;
    m_shown.areaRowIndex = -1;
    m_settings.QuickSelect = UhfTagSettings::NoQuickSelect;
}

void UhfTagDialogModel::editStartText(const QString &text)
{
    m_shown.startText = text;
    // Text that is not valid is still shown, but the settings keep the last valid block. The write
    // dialog takes its start block only in writeRequest.
    if (m_kind == UhfDialogKind::Read && startValid())
        m_settings.StartBlock = qint16(valueOf(text));
    clearQuickSelect();
}

void UhfTagDialogModel::chooseCount(int count)
{
    if (count < 1 || count > m_shown.countMax)
        return;
    m_settings.NumberOfBlocks = qint16(count);
    m_shown.count = count;
    if (m_kind == UhfDialogKind::Read) {
        clearQuickSelect();
        return;
    }
    // The write dialog keeps the area chosen in its list box.
    m_shown.areaRowIndex = -1;
    updateDataLength();
}

void UhfTagDialogModel::chooseBlockSize(int size)
{
    // A size that is not offered changes neither the display nor the settings.
    if (!uhfBlockSizes().contains(qint16(size)))
        return;
    m_shown.blockSize = size;
    m_settings.BlockSize = qint16(size);
    updateDataLength();
}

void UhfTagDialogModel::updateDataLength()
{
    if (m_kind != UhfDialogKind::Write)
        return;
    // 10 blocks of 2 bytes open 20 bytes of the grid; 10 blocks of 12 would need 120 and are held
    // at 80. The lower bound catches a negative stored count.
    const int n = int(m_settings.NumberOfBlocks) * m_settings.BlockSize;
    m_shown.dataLength = qBound(0, n, UhfWriteGridBytes);
}

void UhfTagDialogModel::readerChanged(qint32 deviceType)
{
    m_deviceType = deviceType;
    refreshMemoryAreas();
    // The new reader's list may lack the stored tag type and fall back to its first entry, so the
    // choice is made anew; chooseTagType then refreshes the areas for the type that results.
    chooseTagType(modUHF::tagTypeSelection(tagTypes(), m_settings.TagType));
}

// Reads the leading digits and stops at the first other character, so "12a" gives 12 and an empty
// text 0. It also stops once the value exceeds 255: "1234567" ends at 1234. The result therefore
// stays below 2560 and fits the 16-bit settings.
int UhfTagDialogModel::valueOf(const QString &digits)
{
    int value = 0;
    for (const QChar c : digits) {
        if (!c.isDigit() || value > UhfLastStartBlock)
            break;
        value = value * 10 + c.digitValue();
    }
    return value;
}

bool UhfTagDialogModel::startValid() const
{
    // Empty text and text without a leading digit need their own tests, because valueOf would turn
    // them into a valid-looking 0.
    return !m_shown.startText.isEmpty() && m_shown.startText.front().isDigit() &&
           valueOf(m_shown.startText) <= UhfLastStartBlock;
}

UhfTagRequest UhfTagDialogModel::readRequest(const QString &serialText,
                                             const std::optional<QByteArray> &password) const
{
    const int start = valueOf(m_shown.startText);
    const int count = m_shown.count;
    const QByteArray serial = uhfSerialNumberBytes(serialText, m_settings.TagType);
    UhfTagRequest out;
    if (m_settings.TagType == uhftag::Gen2 && password) {
        // The byte read addresses a bank and a byte within it.
        const int bank = start / gen2::WordsPerBank;
        // The start block counts words through the banks in a row: the quotient above is the bank,
        // the remainder the word inside it. The byte read wants bytes, so offset and length are
        // both multiplied by BytesPerWord.
        const int word = start % gen2::WordsPerBank;
        TagFunctionRequest request(serial);
        request.access(passwordValue(*password))
            .byteRead(quint16(word * gen2::BytesPerWord), gen2::Bank(bank),
                      quint8(count * gen2::BytesPerWord));
        out.kind = UhfTagRequest::Kind::TagFunctions;
        out.command = request.tagCommand();
        out.caption = ReadWithPasswordCaption;
        return out;
    }
    // The kind stays at its default, ReadBlocks.
    out.command.blockCount = count;
    out.command.tagType = m_settings.TagType;
    out.command.firstBlock = start;
    out.command.serialNumber = serial;
    out.caption = ReadCaption;
    return out;
}

UhfTagRequest UhfTagDialogModel::writeRequest(const QString &serialText,
                                              const QByteArray &gridBytes,
                                              const std::optional<QByteArray> &password)
{
    // Expects startValid to hold, since text without a leading digit would become block 0 here.
    m_settings.StartBlock = qint16(valueOf(m_shown.startText));
    m_settings.NumberOfBlocks = qint16(m_shown.count);
    // Bytes beyond the editable part are left out; a shorter grid lowers the block count below.
    const QByteArray editable = gridBytes.left(m_shown.dataLength);
    m_settings.BlockSize =
        m_shown.blockSize > 0 ? qint16(m_shown.blockSize) : DefaultWriteBlockSize;
    const bool withPassword = m_settings.TagType == uhftag::Gen2 && password;
    const int size = withPassword ? gen2::BytesPerWord : m_settings.BlockSize;
    // Never more blocks than the data fill; the data end with the last block.
    const int count = qMin(int(m_settings.NumberOfBlocks), int(editable.size()) / size);
    // For a plain write of 10 blocks of 12 bytes, 80 bytes are editable, so the count is 80 / 12 =
    // 6 and 72 bytes are sent. The incomplete seventh block is left out.
    const QByteArray data = editable.left(qsizetype(count) * size);
    // Keeps the whole editable part, including bytes that did not fill a block, so the dialog can
    // show them again.
    m_writeData = editable;

    const QByteArray serial = uhfSerialNumberBytes(serialText, m_settings.TagType);
    UhfTagRequest out;
    if (withPassword) {
        TagFunctionRequest request(serial);
        request.access(passwordValue(*password))
            .write(quint8(m_settings.StartBlock), quint8(count), quint8(size), data);
        out.kind = UhfTagRequest::Kind::TagFunctions;
        out.command = request.tagCommand();
        out.caption = WriteWithPasswordCaption;
        return out;
    }
    out.kind = UhfTagRequest::Kind::WriteBlocks;
    out.command.blockCount = count;
    out.command.tagType = m_settings.TagType;
    out.command.firstBlock = m_settings.StartBlock;
    out.command.blockSize = m_settings.BlockSize;
    out.command.serialNumber = serial;
    out.command.data = data;
    out.caption = WriteCaption;
    return out;
}

} // namespace transponder
