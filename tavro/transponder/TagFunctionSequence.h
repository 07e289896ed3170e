#pragma once

#include "TagFunctionRequest.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

class CIniFile;

namespace transponder {

// One row of the tag-function sequence editor. Rows inserted from a
// definition carry the position of their name within it (0 for the first
// pair, then 2, 4, ...): a row with mark 0 starts a block (the header or one
// operation). Rows loaded from a template carry no mark.
struct SequenceRow
{
    QString field;
    QString contents;
    bool bold = false;
    std::optional<int> mark;
    bool operator==(const SequenceRow &) const = default;
};

// An entry of the opcode list: its text and the item data that selects its
// definition (0 for the headings, which do nothing).
struct OpcodeEntry
{
    QString text;
    qint32 itemData = 0;
    bool operator==(const OpcodeEntry &) const = default;
};

// The sequence editor without its window: the opcode list and the
// definitions behind it, the rows, the selected row and the insertion row
// (where the next operation goes). Rows are counted from 0 here; the header
// takes rows 0 to 3.
class TagFunctionSequence
{
public:
    static constexpr qint32 HeadingItemData = 0;
    static constexpr qint32 FirstUserItemData = 100;
    static constexpr int HeaderRows = 4;
    // Template rows are read as "Field0" .. "Field50".
    static constexpr int LastTemplateRow = 50;
    static inline const QString TemplatePrefix = QStringLiteral("WriteEpcGen2-Template ");
    static inline const QString InvalidDefinition = QStringLiteral("invalid inistring");
    static inline const QString UserHeading = QStringLiteral("----- user defined --------------");

    // The opcode list with the built-in operations, the header definition
    // ([TagFunctionsOpCodes] "(clear list)") and the user operations (every
    // other key of that section, in file order, item data 100 upwards).
    void loadOpcodeLists(const CIniFile &ini);
    const QList<OpcodeEntry> &opcodeEntries() const { return m_entries; }
    // The entry chosen after loading ("Access").
    int initialOpcodeIndex() const;
    // The definition with that item data (the first one), if any.
    std::optional<QString> definitionOf(qint32 itemData) const;

    const QList<SequenceRow> &rows() const { return m_rows; }
    int rowCount() const { return int(m_rows.size()); }
    int selectedRow() const { return m_selected; }
    int insertionRow() const { return m_insertionRow; }

    // Where an operation goes when the insertion row is `row`: the index
    // before which it is inserted, rowCount() to append.
    int insertPosition(int row) const;
    // Whether the next operation is inserted within the rows ("<-- Insert")
    // rather than appended ("<-- Append").
    bool insertsWithin() const;

    // Inserts the definition's rows at `position` (outside the rows:
    // appended); the last added row becomes selected and the insertion row.
    // False for a definition without any comma: nothing is inserted.
    bool insertDefinition(int position, const QString &definition);
    // Appends or inserts the operation of the chosen opcode entry at the
    // insertion row's insertion point; item data 8 starts a new sequence,
    // 0 does nothing. False (with the definition in `invalid`) when the
    // definition was refused.
    bool appendOpcode(qint32 itemData, QString *invalid = nullptr);
    // All rows removed, then the header.
    void startNewSequence();

    // The row under the pointer, shown in the editor or inserted last; -1:
    // none.
    void setCurrentRow(int row);
    void select(int row);
    // Shows the selected row in the field editor: its contents cleaned (and
    // written back), and it becomes the insertion row. The contents shown;
    // nothing without a selected row.
    std::optional<QString> editSelectedField();
    // Stores the editor's text, cleaned, as the selected row's contents.
    void setSelectedContents(const QString &text);
    // Moves the selection by +1 or -1; false at the ends.
    bool moveSelection(int delta);

    void eraseLine();
    // Removes the block of `row`: the operation it belongs to, or the whole
    // header. Rows without a mark reach back to the first row and on to the
    // end.
    void eraseBlock(int row);

    // The bytes the rows send: the first is the command code.
    std::optional<modTagFunctions::TagFunctionFrame> frame() const;

    // Templates: "WriteEpcGen2-Template " + name, keys "Field"/"Contents" +
    // row number from 1. A saved template replaces the section.
    void saveTemplate(CIniFile &ini, const QString &name) const;
    void loadTemplate(const CIniFile &ini, const QString &name);
    // The template names (section names without the prefix), in file order.
    static QStringList templateNames(const CIniFile &ini);

    // The editor's cleaning: upper case; any character that is not a
    // hexadecimal digit becomes "0".
    static QString cleanHex(const QString &text);

private:
    void dropInsertionRowOf(int removed);
    void clampSelection();

    QList<OpcodeEntry> m_entries;
    QList<TagFunctionDefinition> m_definitions;
    QList<SequenceRow> m_rows;
    int m_selected = -1;
    int m_insertionRow = -1;
};

} // namespace transponder
