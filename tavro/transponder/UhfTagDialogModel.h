#pragma once

#include "CTransponder.h"
#include "TagOpSettings.h"

#include "ReaderState.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// What the UHF read and write dialogs decide, without widgets: the memory
// selection (tag type, chip, start block, block count, predefined areas),
// the serial-number bytes and the request Read! or Write! sends. The
// dialogs hand every operator action to the model and copy what it shows
// into their controls.
namespace transponder {

enum class UhfDialogKind { Read, Write };

// The serial-number bytes of the UHF dialogs: the text read as hexadecimal
// pairs from its start; for tag types 11 and 16 its first 12 bytes, filled
// with zero bytes at the end; for the others its last n bytes (16 for tag
// type 13, 6 for 18, else 8), filled with zero bytes in front. An empty text
// gives n zero bytes.
QByteArray uhfSerialNumberBytes(const QString &text, qint32 tagType);
int uhfSerialLength(qint32 tagType);

// The highest block number the start-block box takes.
inline constexpr int UhfLastStartBlock = 255;
inline constexpr int UhfStartBlockDigits = 3;
// The bytes of the write dialog's data grid: 40 Gen2 words, the most blocks
// any chip allows in one write, so a write never announces more blocks
// than it carries.
inline constexpr int UhfWriteGridBytes = 80;
inline constexpr int UhfWriteGridColumns = 16;
// The block sizes the write dialog offers.
QList<qint16> uhfBlockSizes();
inline constexpr int AccessPasswordBytes = 4;

// A request of the UHF dialogs: a plain read (131) or write (132), or a
// tag-function request (136) with the access password.
struct UhfTagRequest
{
    enum class Kind { ReadBlocks, WriteBlocks, TagFunctions };
    Kind kind = Kind::ReadBlocks;
    TagCommand command;
    // The busy dialog's caption.
    QString caption;
};

class UhfTagDialogModel
{
public:
    // What the controls show.
    struct Shown
    {
        // The start-block box: its list (first..last) and its text.
        int startFirst = 0;
        int startLast = UhfLastStartBlock;
        QString startText;
        // The count box: 1..countMax, `count` chosen (0: none).
        int countMax = 0;
        int count = 0;
        // The predefined areas (list box) and the chosen entry.
        QList<mox::ListEntry> areas;
        int areaIndex = -1;
        // The write dialog's list view of the same areas.
        QList<MemoryAreaRow> areaRows;
        int areaRowIndex = -1;
        // Chip type and access password are offered for Gen2 tags only.
        bool gen2 = false;
        // The write dialog: block size chosen (0: none) and the bytes of the
        // grid that can be edited.
        int blockSize = 0;
        int dataLength = 0;
        bool operator==(const Shown &) const = default;
    };

    // Loads the dialog as it opens: the start block, the block size (write),
    // the tag type and the chip type of the settings, each applied as the
    // operator's choice would be.
    UhfTagDialogModel(UhfDialogKind kind, qint32 deviceType, const UhfTagSettings &settings);

    UhfDialogKind kind() const { return m_kind; }
    const UhfTagSettings &settings() const { return m_settings; }
    const Shown &shown() const { return m_shown; }
    qint32 tagType() const { return m_settings.TagType; }

    // The lists of the tag-type and chip boxes and their chosen entries.
    QList<mox::ListEntry> tagTypes() const;
    int tagTypeIndex() const { return m_tagTypeIndex; }
    QList<mox::ListEntry> chipTypes() const;
    int chipIndex() const { return m_chipIndex; }

    // The operator's choices (an index of -1: the box has no selection).
    void chooseTagType(int index);
    void chooseChip(int index);
    // The tag type a listed serial number was read with; nothing when the
    // tag-type list lacks it.
    void chooseTagTypeCode(qint32 code);
    void editStartText(const QString &text);
    void chooseCount(int count);
    void chooseBlockSize(int size);
    // A click in the list box (index) or the write dialog's list view.
    void chooseArea(int index);
    void chooseAreaRow(int row);

    // The connected reader may have changed: the areas and the tag-type list
    // follow its device type.
    void readerChanged(qint32 deviceType);

    // Read!'s and Write!'s button: a start block of 0 to 255 is typed.
    bool startValid() const;

    // Read!: the request of the boxes' texts (plain read, or access and byte
    // read for a Gen2 tag with the password). The settings are not changed.
    UhfTagRequest readRequest(const QString &serialText,
                              const std::optional<QByteArray> &password) const;
    // Write!: takes start block, count and block size into the settings
    // and returns the request (plain write, or access and write for a Gen2
    // tag with the password) with the first bytes of `gridBytes`. The count
    // never exceeds the blocks the data fill.
    UhfTagRequest writeRequest(const QString &serialText, const QByteArray &gridBytes,
                               const std::optional<QByteArray> &password);
    // The editable bytes of the grid at the last writeRequest, which the
    // dialog shows again when it opens.
    const QByteArray &writeData() const { return m_writeData; }

private:
    void refreshMemoryAreas();
    void applyArea(qint32 areaId);
    void clearQuickSelect();
    void updateDataLength();
    static int valueOf(const QString &digits);

    UhfDialogKind m_kind;
    qint32 m_deviceType;
    UhfTagSettings m_settings;
    // The model the quick select looks areas up in: tag type and chip of the
    // boxes' choices.
    CTransponder m_kept;
    int m_tagTypeIndex = -1;
    int m_chipIndex = -1;
    Shown m_shown;
    QByteArray m_writeData;
};

} // namespace transponder
