/*
 * Keeps the rows of a tag command sequence and turns them into the frame to send. The item data of
 * a chosen list entry finds a definition, whose name and contents pairs become rows, and frame()
 * hands the rows on in order. m_selected is the row being edited and m_insertionRow steers where
 * the next operation goes; both are -1 for none, so code that removes rows has to correct both.
 * loadOpcodeLists comes before appendOpcode, which otherwise finds no definitions. Templates keep
 * the rows in the INI file and bring them back without block marks.
 */
#include "TagFunctionSequence.h"

#include "CIniFile.h"

namespace transponder {
namespace {

const QString OpcMarker = QStringLiteral("OPC=");

QString templateSection(const QString &name)
{
    return TagFunctionSequence::TemplatePrefix + name;
}

} // namespace

void TagFunctionSequence::loadOpcodeLists(const CIniFile &ini)
{
    m_entries = {
        {QStringLiteral("(clear list)"), modTagFunctions::HeaderItemData},
        {QStringLiteral("----- predefined ----------------"), HeadingItemData},
        {QStringLiteral("Access"), 1},
        {QStringLiteral("Write"), 2},
        {QStringLiteral("Block write"), 3},
        {QStringLiteral("Block erase"), 4},
        {QStringLiteral("Lock"), 5},
        {QStringLiteral("Kill"), 6},
        {QStringLiteral("Byte Read"), 16},
        {QStringLiteral("Byte Write"), 17},
        {QStringLiteral("Byte Block Write"), 18},
        {QStringLiteral("Byte Block Erase"), 19},
        {QStringLiteral("Extended Lock"), 20},
        {QStringLiteral("NXP Read Protect"), 32},
        {QStringLiteral("NXP Reset Read Protect"), 33},
        {QStringLiteral("NXP Change EAS"), 34},
        {QStringLiteral("NXP EAS Alarm"), 35},
        {QStringLiteral("NXP Calibrate"), 36},
    };
    m_definitions = modTagFunctions::defaultDefinitions(ini);
    qint32 itemData = FirstUserItemData;
    const QStringList keys = ini.GetAllKeyNames(modTagFunctions::OpCodesSection);
    // Element 0 of the key list is skipped. With "(clear list)", "A" and "B" after it, A gets 100
    // and B gets 101, since the header key uses up no number.
    for (qsizetype i = 1; i < keys.size(); ++i) {
        const QString &key = keys[i];
        if (key.compare(modTagFunctions::HeaderKey, Qt::CaseInsensitive) == 0)
            continue;
        // itemData holds its start value until the first user key is added, so the heading appears
        // once, and not at all without user keys.
        if (itemData == FirstUserItemData)
            m_entries.append({UserHeading, HeadingItemData});
        m_entries.append({key, itemData});
        // The fallback text has no comma, so insertDefinition refuses it and appendOpcode hands it
        // back as the invalid definition.
        m_definitions.append(
            {itemData, ini.GetString(modTagFunctions::OpCodesSection, key, InvalidDefinition)});
        ++itemData;
    }
}

int TagFunctionSequence::initialOpcodeIndex() const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].itemData == gen2::opcode::Access)
            return int(i);
    return -1;
}

std::optional<QString> TagFunctionSequence::definitionOf(qint32 itemData) const
{
    for (const TagFunctionDefinition &d : m_definitions)
        if (d.itemData == itemData)
            return d.text;
    return std::nullopt;
}

// The search starts at the row itself. With the header in rows 0 to 3 and operations in rows 4 to
// 6 and 7 to 9, row 2 gives 4, row 4 gives 4, row 5 gives 7, and row 8 gives 10, which appends.
int TagFunctionSequence::insertPosition(int row) const
{
    const int count = rowCount();
    if (count == 0)
        return count;
    // An operation may not split the header, so it goes behind it, or at the end while there are
    // four rows or fewer.
    if (row < HeaderRows)
        return count > HeaderRows ? HeaderRows : count;
    // The last row is never looked at: an operation there is appended to.
    for (int r = row; r < count - 1; ++r)
        if (m_rows[r].field.contains(OpcMarker))
            return r;
    return count;
}

bool TagFunctionSequence::insertsWithin() const
{
    if (m_insertionRow < 0 || m_insertionRow >= rowCount())
        return false;
    return insertPosition(m_insertionRow) < rowCount();
}

bool TagFunctionSequence::insertDefinition(int position, const QString &definition)
{
    if (!definition.contains(QLatin1Char(',')))
        return false;
    int at = (position < 0 || position >= rowCount()) ? rowCount() : position;
    const QList<TagFunctionField> fields = TagFunctionDefinition::parse(definition);
    for (qsizetype i = 0; i < fields.size(); ++i) {
        // The mark counts names and contents alike, so three pairs get 0, 2 and 4. eraseBlock
        // relies on 0 standing at the first row alone.
        m_rows.insert(at, SequenceRow{fields[i].name, fields[i].contents, i == 0, int(2 * i)});
        ++at;
    }
    // The next insertion search starts from the last added row, past the rows just placed before
    // it.
    setCurrentRow(at - 1);
    m_selected = at - 1;
    return true;
}

bool TagFunctionSequence::appendOpcode(qint32 itemData, QString *invalid)
{
    if (itemData == HeadingItemData)
        return true;
    if (m_insertionRow >= rowCount())
        m_insertionRow = -1;
    const int position = m_insertionRow < 0 ? rowCount() : insertPosition(m_insertionRow);
    if (itemData == modTagFunctions::HeaderItemData) {
        startNewSequence();
        return true;
    }
    const std::optional<QString> definition = definitionOf(itemData);
    // An unknown number is ignored like a heading. False is kept for a refused definition, so true
    // does not prove that rows were added.
    if (!definition)
        return true;
    if (!insertDefinition(position, *definition)) {
        if (invalid)
            *invalid = *definition;
        return false;
    }
    return true;
}

void TagFunctionSequence::startNewSequence()
{
    // The rows go first, so that position -1 puts the header into an empty list.
    m_rows.clear();
    m_selected = -1;
    m_insertionRow = -1;
    insertDefinition(-1, definitionOf(modTagFunctions::HeaderItemData)
                             .value_or(modTagFunctions::defaultHeaderDefinition()));
    // insertDefinition has selected the last header row; this cleans its contents to hexadecimal
    // digits.
    editSelectedField();
}

void TagFunctionSequence::setCurrentRow(int row)
{
    m_insertionRow = (row >= 0 && row < rowCount()) ? row : -1;
}

void TagFunctionSequence::select(int row)
{
    m_selected = (row >= 0 && row < rowCount()) ? row : -1;
}

std::optional<QString> TagFunctionSequence::editSelectedField()
{
    if (m_selected < 0)
        return std::nullopt;
    SequenceRow &row = m_rows[m_selected];
    row.contents = cleanHex(row.contents);
    setCurrentRow(m_selected);
    return row.contents;
}

void TagFunctionSequence::setSelectedContents(const QString &text)
{
    if (m_selected >= 0)
        m_rows[m_selected].contents = cleanHex(text);
}

// The insertion row does not follow the selection until editSelectedField is called.
bool TagFunctionSequence::moveSelection(int delta)
{
    const int next = m_selected + delta;
    if (m_selected < 0 || next < 0 || next >= rowCount())
        return false;
    m_selected = next;
    return true;
}

void TagFunctionSequence::dropInsertionRowOf(int removed)
{
    if (m_insertionRow == removed)
        m_insertionRow = -1;
    else if (m_insertionRow > removed)
        --m_insertionRow;
}

void TagFunctionSequence::clampSelection()
{
    // With no rows left this gives -1, the value for no selection.
    if (m_selected >= rowCount())
        m_selected = rowCount() - 1;
}

void TagFunctionSequence::eraseLine()
{
    if (m_selected < 0)
        return;
    m_rows.removeAt(m_selected);
    // m_selected still holds the removed index here, which clamping could change. When row 2 goes,
    // an insertion row of 5 becomes 4; when row 5 itself goes, it becomes -1.
    dropInsertionRowOf(m_selected);
    clampSelection();
}

void TagFunctionSequence::eraseBlock(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    int r = row;
    // An empty mark compares unequal to 0, so a row from a template counts as a continuation of
    // the row above.
    while (r > 0 && m_rows[r].mark != 0)
        --r;
    // The first row is removed unchecked, because its own mark of 0 would end the loop at once.
    // For row 5 in a block of rows 4 to 6, r walks back to 4 and three rows go before the next 0
    // stops it.
    do {
        m_rows.removeAt(r);
    } while (r < rowCount() && m_rows[r].mark != 0);
    m_insertionRow = -1;
    // A selection in or behind the block moves to the row that took the block's place, or to the
    // last row; one before the block stays.
    if (m_selected >= r)
        m_selected = qMin(r, rowCount() - 1);
    clampSelection();
}

std::optional<modTagFunctions::TagFunctionFrame> TagFunctionSequence::frame() const
{
    QList<TagFunctionField> fields;
    fields.reserve(m_rows.size());
    for (const SequenceRow &row : m_rows)
        fields.append({row.field, row.contents});
    return modTagFunctions::frameFromRows(fields);
}

void TagFunctionSequence::saveTemplate(CIniFile &ini, const QString &name) const
{
    CIniFile::Entries entries;
    for (int n = 1; n <= rowCount(); ++n) {
        const SequenceRow &row = m_rows[n - 1];
        entries.emplace_back(QStringLiteral("Field") + QString::number(n), row.field);
        entries.emplace_back(QStringLiteral("Contents") + QString::number(n), row.contents);
    }
    ini.WriteSectionEntries(templateSection(name), entries);
}

void TagFunctionSequence::loadTemplate(const CIniFile &ini, const QString &name)
{
    const QString section = templateSection(name);
    m_rows.clear();
    m_insertionRow = -1;
    // Numbers without a field name are passed over and the rows close up, so a row's index need
    // not follow from its number.
    for (int n = 0; n <= LastTemplateRow; ++n) {
        const QString field =
            ini.GetString(section, QStringLiteral("Field") + QString::number(n), QString());
        if (field.isEmpty())
            continue;
        const QString contents =
            ini.GetString(section, QStringLiteral("Contents") + QString::number(n), QString());
        m_rows.append(SequenceRow{field, contents, field.contains(OpcMarker), std::nullopt});
    }
    m_selected = m_rows.isEmpty() ? -1 : 0;
}

QStringList TagFunctionSequence::templateNames(const CIniFile &ini)
{
    QStringList names;
    const QStringList sections = ini.GetAllSectionNames();
    for (qsizetype i = 1; i < sections.size(); ++i)
        if (sections[i].startsWith(TemplatePrefix, Qt::CaseInsensitive))
            names << sections[i].mid(TemplatePrefix.size());
    return names;
}

QString TagFunctionSequence::cleanHex(const QString &text)
{
    QString out = text.toUpper();
    // Upper-casing first lets a to f pass the test. "aG 7" becomes "A007": the G and the space
    // each turn into 0.
    for (QChar &c : out)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')))
            c = u'0';
    return out;
}

} // namespace transponder
