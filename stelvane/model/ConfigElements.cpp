/*
 * Reads the records of a description program and turns them into form controls, and posted texts
 * back into numbers. CreateFromReader makes one record at the reader's position. For a field,
 * Prepare then fills an ElementState with its binding and limits, Emit writes the control through
 * the model's page writer, and Validate parses the posted text. Emit and Validate pick states by a
 * running counter, so both must walk the fields in the same order. The number and list kinds
 * differ mainly in how they format and parse that text.
 */
#include "ConfigElements.h"

#include "CDescPages.h"
#include "DescProgram.h"
#include "ParseNumber.h"

#include <cstdio>

using namespace descprogram;

namespace {

// Names count from 1 while states count from 0: state 0 is posted as "v1".
std::string fieldName(unsigned counter)
{
    char name[16];
    std::snprintf(name, sizeof name, "v%u", counter + 1);
    return name;
}

} // namespace

// --- base ---------------------------------------------------------------------

bool CCfgRecord::Read(CDescPages &model)
{
    // Emit reaches the page writer through this pointer, so each derived Read has to get here
    // before its record is emitted.
    m_model = &model;
    return true;
}

bool CCfgRecord::Emit(unsigned &, ElementState *, bool)
{
    return false;
}

std::unique_ptr<CCfgRecord> CCfgRecord::Create(uint8_t kind)
{
    switch (kind) {
    case KindHeader:
        return std::make_unique<CCfgHeader>();
    case KindPage:
        return std::make_unique<CCfgPage>();
    case KindReadOnlyPage:
        return std::make_unique<CCfgReadOnlyPage>();
    case KindSummaryPage:
        return std::make_unique<CCfgSummaryPage>();
    case KindSection:
        return std::make_unique<CCfgSection>();
    case KindNumber:
        return std::make_unique<CCfgNumber>();
    case KindHexNumber:
        return std::make_unique<CCfgHexNumber>();
    case KindScaledNumber:
        return std::make_unique<CCfgScaledNumber>();
    case KindVersion:
        return std::make_unique<CCfgVersion>();
    case KindHexVersion:
        return std::make_unique<CCfgHexVersion>();
    case KindRadioList:
        return std::make_unique<CCfgRadioList>();
    case KindRadioRow:
        return std::make_unique<CCfgRadioRow>();
    case KindSelect:
        return std::make_unique<CCfgSelect>();
    case KindCheckbox:
        return std::make_unique<CCfgCheckbox>();
    case KindGroup:
        return std::make_unique<CCfgGroup>();
    case KindBreakGroup:
        return std::make_unique<CCfgBreakGroup>();
    case KindGroupEnd:
        return std::make_unique<CCfgGroupEnd>();
    default:
        return nullptr;
    }
}

std::unique_ptr<CCfgRecord> CCfgRecord::CreateFromReader(CDescPages &model)
{
    // Taken before the kind byte is consumed, so it marks the start of the whole record.
    const std::size_t position = model.Position();
    uint8_t kind = 0;
    if (!model.ReadByte(kind))
        return nullptr;
    auto record = Create(kind);
    if (!record)
        return nullptr;
    // Must be set before Read, because a header record seeks back to it.
    record->m_position = position;
    if (!record->Read(model)) {
        // Only an overlong text is noted as an error here; other failures just give no record.
        if (model.StringTooLong())
            model.NoteError(CDescInterpreter::ResultOperand, "text longer than a program may hold");
        return nullptr;
    }
    return record;
}

bool CCfgHeader::Read(CDescPages &model)
{
    CCfgRecord::Read(model);
    // Goes back over the kind byte already consumed, so that ReadHeader starts at the beginning of
    // the record.
    model.Seek(m_position);
    CfgHeaderInfo header;
    return model.ReadHeader(header);
}

bool CCfgElement::Validate(unsigned &, ElementState *)
{
    return true;
}

bool CCfgElement::Prepare(ElementState &)
{
    return false;
}

// --- pages, sections, groups ---------------------------------------------------

bool CCfgPage::Read(CDescPages &model)
{
    CCfgRecord::Read(model);
    const bool ok = model.ReadU16(m_length) && model.ReadString(m_title);
    m_afterTitle = model.Position();
    return ok;
}

bool CCfgPage::Emit(unsigned &, ElementState *, bool)
{
    CfgPageWriter &writer = m_model->writer();
    // On a read-only page, such as a summary, the page's title becomes a section heading. On an
    // editable page nothing is written here.
    if (writer.IsReadOnlyPage()) {
        writer.EndSection();
        writer.BeginSection(m_title);
    }
    return true;
}

bool CCfgReadOnlyPage::Emit(unsigned &counter, ElementState *states, bool keep)
{
    CCfgPage::Emit(counter, states, keep);
    m_model->writer().BeginReadOnlyPart();
    return true;
}

bool CCfgSummaryPage::Emit(unsigned &, ElementState *, bool)
{
    CDescPages &model = *m_model;
    // A summary inside a summary's walk only switches the page; it never walks
    // again.
    if (model.writer().BeginReadOnlyPart() && !model.m_inSummary) {
        model.m_inSummary = true;
        // Both counters restart at 0 for each record, so every field reuses the first state and
        // the length of a summary is not bound by StateCount. The fields consequently all carry
        // the name "v1". Posted texts are not kept, so the bound values are formatted afresh.
        const auto summary = [](CDescPages &pages, unsigned &, CCfgRecord &record) {
            unsigned counter = 0;
            if (pages.PrepareElement(counter, record)) {
                unsigned emitCounter = 0;
                record.Emit(emitCounter, pages.states(), false);
            }
            return true;
        };
        // The walk over all records follows only when the walk over this page reports success.
        if (model.ForEachElementOnPage(summary, false))
            model.ForEachRecord(summary);
        model.m_inSummary = false;
    }
    // The walks above use the same reader, so it is moved to this record's end before the caller
    // goes on.
    return model.Seek(end());
}

bool CCfgSection::Read(CDescPages &model)
{
    CCfgRecord::Read(model);
    return model.ReadString(m_title);
}

bool CCfgSection::Emit(unsigned &, ElementState *, bool)
{
    m_model->writer().EndSection();
    m_model->writer().BeginSection(m_title);
    return true;
}

bool CCfgGroup::Read(CDescPages &model)
{
    CCfgRecord::Read(model);
    return model.ReadString(m_label);
}

bool CCfgGroup::Emit(unsigned &, ElementState *, bool)
{
    // One class serves both group kinds; the kind alone decides whether members are separated by
    // line breaks.
    m_model->writer().BeginFieldGroup(m_label, Kind() == KindBreakGroup);
    return true;
}

bool CCfgGroupEnd::Read(CDescPages &model)
{
    return CCfgRecord::Read(model);
}

bool CCfgGroupEnd::Emit(unsigned &, ElementState *, bool)
{
    m_model->writer().EndFieldGroup();
    return true;
}

// --- numbers ------------------------------------------------------------------

bool CCfgNumber::ReadNumberFields(CDescPages &model)
{
    // The order of these calls is the stored order of the fields, and the chain stops at the first
    // one that cannot be read.
    return model.ReadByte(m_width) && model.ReadU16(m_binding) && model.ReadString(m_label) &&
           model.ReadVarInt(m_minimum) && model.ReadVarInt(m_maximum);
}

bool CCfgNumber::Read(CDescPages &model)
{
    CCfgRecord::Read(model);
    return ReadNumberFields(model);
}

// Clears the text and the error mark but leaves the value alone. The last character is zeroed too,
// so the text stays terminated even when it is filled completely.
bool CCfgNumber::Prepare(ElementState &state)
{
    state.bindingIndex = m_binding;
    state.minimum = m_minimum;
    state.maximum = m_maximum;
    state.invalid = 0;
    state.text[0] = 0;
    state.text[ElementState::TextChars] = 0;
    return true;
}

void CCfgNumber::Refresh(ElementState &state, bool keepPostedTexts) const
{
    // When a rejected form is shown again, the text as typed and its error mark both survive;
    // formatting the value would overwrite the user's entry.
    if (keepPostedTexts)
        return;
    // A stored value outside the limits is marked but still shown: with limits 1 to 10, a value of
    // 12 appears as "12" with the error mark.
    state.invalid = state.value < m_minimum || state.value > m_maximum ? 1 : 0;
    FormatValue(state);
}

bool CCfgNumber::Emit(unsigned &counter, ElementState *states, bool keepPostedTexts)
{
    // Fields beyond the state array are left out without failing, so the walk can continue with
    // other records.
    if (counter >= CDescPages::StateCount)
        return true;
    ElementState &state = states[counter];
    const std::string name = fieldName(counter);
    ++counter;
    Refresh(state, keepPostedTexts);
    CfgPageWriter &writer = m_model->writer();
    if (state.invalid)
        writer.SetFieldError();
    writer.WriteTextInput(name, m_label, state.text, m_width);
    return true;
}

bool CCfgNumber::Validate(unsigned &counter, ElementState *states)
{
    if (counter >= CDescPages::StateCount)
        return true;
    // The counter advances even when the text turns out to be invalid, which keeps the following
    // fields matched to their own states. The error mark is only ever set here, so clearing it is
    // left to Prepare. If the text cannot be parsed, the value stays as it was.
    ElementState &state = states[counter++];
    if (ParseText(state)) {
        if (state.value < m_minimum || state.value > m_maximum)
            state.invalid = 1;
    } else {
        state.invalid = 1;
    }
    return true;
}

void CCfgNumber::FormatValue(ElementState &state) const
{
    std::snprintf(state.text, sizeof state.text, "%u", unsigned(state.value));
}

bool CCfgNumber::ParseText(ElementState &state) const
{
    uint32_t value = 0;
    if (!cfgnumber::ParseNumber(value, state.text, 0, 10))
        return false;
    state.value = value;
    return true;
}

void CCfgHexNumber::FormatValue(ElementState &state) const
{
    // The digit count comes from the maximum, not the value, so the field keeps one width: with
    // three digits, 10 is shown as "0x00A".
    const unsigned digits = cfgnumber::DigitCount(m_maximum, 16);
    std::snprintf(state.text, sizeof state.text, "0x%0*X", int(digits), unsigned(state.value));
}

bool CCfgHexNumber::ParseText(ElementState &state) const
{
    uint32_t value = 0;
    if (!cfgnumber::ParseNumber(value, state.text, 0, 16))
        return false;
    state.value = value;
    return true;
}

bool CCfgScaledNumber::Read(CDescPages &model)
{
    CCfgRecord::Read(model);
    // Scale and unit are stored ahead of the fields shared with plain numbers, so they have to be
    // read first.
    return model.ReadVarInt(m_scale) && model.ReadString(m_unit) && ReadNumberFields(model);
}

bool CCfgScaledNumber::Emit(unsigned &counter, ElementState *states, bool keepPostedTexts)
{
    // Has to precede the input, because the unit is attached to the next one written.
    m_model->writer().AppendRowPrefix(m_unit);
    return CCfgNumber::Emit(counter, states, keepPostedTexts);
}

void CCfgScaledNumber::FormatValue(ElementState &state) const
{
    // The value is held in steps and shown multiplied by the scale; the limits apply to the steps.
    // With scale 10 and maximum 50, the largest regular text is "500".
    std::snprintf(state.text, sizeof state.text, "%u", unsigned(state.value * m_scale));
}

bool CCfgScaledNumber::ParseText(ElementState &state) const
{
    uint32_t value = 0;
    // A scale of 0 would divide by zero below, so such a field is treated as unparsable and
    // Validate marks it. With scale 10, "47" becomes (47 + 5) / 10 = 5 steps, while "44" becomes
    // 4.
    if (m_scale == 0 || !cfgnumber::ParseNumber(value, state.text, 0, 10))
        return false;
    // Rounded to the nearest step; 64-bit so a large text cannot wrap.
    state.value = uint32_t((uint64_t(value) + m_scale / 2) / m_scale);
    return true;
}

bool CCfgVersion::Read(CDescPages &model)
{
    CCfgRecord::Read(model);
    // Width and limits are not stored for this kind. The full 32-bit range means that Refresh
    // never marks a version as out of range.
    m_width = 6;
    m_minimum = 0;
    m_maximum = 0xFFFFFFFF;
    return model.ReadU16(m_binding) && model.ReadString(m_label);
}

void CCfgVersion::FormatValue(ElementState &state) const
{
    // The low byte is the minor part and everything above it the major: 0x0105 gives "v1.05" and
    // 0x120A gives "v18.10".
    std::snprintf(state.text, sizeof state.text, "v%u.%02u", unsigned(state.value >> 8),
                  unsigned(state.value & 0xFF));
}

void CCfgHexVersion::FormatValue(ElementState &state) const
{
    // Same split in hexadecimal, so 0x120A gives "v12.0A".
    std::snprintf(state.text, sizeof state.text, "v%X.%02X", unsigned(state.value >> 8),
                  unsigned(state.value & 0xFF));
}

// --- lists --------------------------------------------------------------------

bool CCfgRadioList::Read(CDescPages &model)
{
    CCfgRecord::Read(model);
    if (!model.ReadU16(m_binding) || !model.ReadString(m_label) || !model.ReadVarInt(m_first) ||
        !model.ReadU16(m_listLength))
        return false;
    m_listPosition = model.Position();
    // The count is the list's first byte; an empty list has none, so nothing is peeked.
    const uint8_t count = m_listLength > 0 ? model.Peek(1) : 0;
    m_width = count;
    m_minimum = m_first;
    // Limits follow from the list: first value 3 with four options allows 3 to 6.
    m_maximum = m_first + count - 1;
    // Skips by the stored length, so the reader ends behind the list even when its texts are
    // malformed.
    return model.Skip(m_listLength);
}

std::vector<std::string> CCfgRadioList::Options() const
{
    std::vector<std::string> options;
    // Both the first and the last byte of the list must be reachable before any text is taken from
    // it.
    const uint8_t *list = m_model->PointerAt(m_listPosition);
    if (!list || m_listLength == 0 || !m_model->PointerAt(m_listPosition + m_listLength - 1))
        return options;
    // Texts are taken only within the list's own length.
    const std::size_t end = m_listLength;
    std::size_t at = 1;
    // Each text is a length byte and its characters. The eight bytes 2, 2, "On", 3, "Off" give two
    // options, with `at` going from 1 to 4 to 8. A text reaching past the end stops the loop.
    for (unsigned i = 0; i < list[0] && at < end; ++i) {
        const std::size_t length = list[at++];
        if (length > end - at)
            break;
        options.emplace_back(reinterpret_cast<const char *>(list + at), length);
        at += length;
    }
    // Options without a stored text are there all the same, empty.
    options.resize(list[0]);
    return options;
}

bool CCfgRadioList::Emit(unsigned &counter, ElementState *states, bool keepPostedTexts)
{
    if (counter >= CDescPages::StateCount)
        return true;
    ElementState &state = states[counter];
    const std::string name = fieldName(counter);
    ++counter;
    Refresh(state, keepPostedTexts);
    if (state.invalid)
        m_model->writer().SetFieldError();
    // The writer gets the option's number counted from 1: with first value 3, a value of 5 selects
    // option 3.
    EmitOptions(name, Options(), state.value - m_first + 1);
    return true;
}

void CCfgRadioList::FormatValue(ElementState &state) const
{
    std::snprintf(state.text, sizeof state.text, "%u", unsigned(state.value - m_first + 1));
}

bool CCfgRadioList::ParseText(ElementState &state) const
{
    uint32_t number = 0;
    if (!cfgnumber::ParseNumber(number, state.text, 0, 10))
        return false;
    // Reverses FormatValue: with first value 3, "3" gives 5. A posted "0" gives 2, which is below
    // the minimum and so fails the range check.
    state.value = number + m_first - 1;
    return true;
}

void CCfgRadioList::EmitOptions(const std::string &name, const std::vector<std::string> &options,
                                unsigned selected)
{
    m_model->writer().WriteRadioList(name, m_label, options, selected);
}

void CCfgRadioRow::EmitOptions(const std::string &name, const std::vector<std::string> &options,
                               unsigned selected)
{
    m_model->writer().WriteRadioGroup(name, m_label, options, selected, std::string());
}

// If the rows cannot be read, the radio list's part is not attempted and the model pointer stays
// unset; CreateFromReader drops such a record.
bool CCfgSelect::Read(CDescPages &model)
{
    // The rows come first, then the fields of a radio list.
    return model.ReadByte(m_rows) && CCfgRadioList::Read(model);
}

void CCfgSelect::EmitOptions(const std::string &name, const std::vector<std::string> &options,
                             unsigned selected)
{
    unsigned rows = m_rows;
    // Stored rows of 0 stand for showing every option at once, and an empty list still gets one
    // row.
    if (rows == 0)
        rows = unsigned(options.size());
    if (rows == 0)
        rows = 1;
    m_model->writer().WriteSelect(name, m_label, options, selected, rows, false);
}

// --- check box ----------------------------------------------------------------

bool CCfgCheckbox::Read(CDescPages &model)
{
    CCfgRecord::Read(model);
    return model.ReadU16(m_binding) && model.ReadString(m_label);
}

bool CCfgCheckbox::Prepare(ElementState &state)
{
    state.bindingIndex = m_binding;
    state.minimum = 0;
    state.maximum = 1;
    state.invalid = 0;
    state.text[0] = 0;
    state.text[ElementState::TextChars] = 0;
    return true;
}

bool CCfgCheckbox::Emit(unsigned &counter, ElementState *states, bool keepPostedTexts)
{
    if (counter >= CDescPages::StateCount)
        return true;
    ElementState &state = states[counter];
    const std::string name = fieldName(counter);
    ++counter;
    // Keeping posted texts affects only the text; the box is ticked according to the value in both
    // cases.
    if (!keepPostedTexts)
        state.SetText(state.value != 0 ? "1" : "0");
    m_model->writer().WriteCheckbox(name, m_label, state.value != 0);
    return true;
}

bool CCfgCheckbox::Validate(unsigned &counter, ElementState *states)
{
    if (counter >= CDescPages::StateCount)
        return true;
    ElementState &state = states[counter++];
    const char first = state.text[0];
    // Browsers post nothing for an unticked box, so an empty text means 0 and is valid. "1" gives
    // 1, "1x" gives 1 but is marked invalid, and "yes" is marked invalid with the value unchanged.
    if (first == 0) {
        state.value = 0;
        state.invalid = 0;
    } else if (first == '0' || first == '1') {
        state.value = first == '1' ? 1 : 0;
        state.invalid = state.text[1] != 0 ? 1 : 0;
    } else {
        state.invalid = 1;
    }
    return true;
}
