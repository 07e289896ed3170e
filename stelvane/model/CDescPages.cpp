/*
 * Walks a description program's records by alternating two steps: RunProgram executes byte code
 * until it stops at a record, and the record is then read or skipped from there. PrepareElement
 * turns an element record into a state holding its current value; PreparePage, EmitPage and
 * ValidatePage are the same page walk with different callbacks over one shared state array.
 * Preparing has to come first, because writing and validating work on the states it fills. The
 * walks open a BudgetScope, so nested ones draw on a single step and record budget.
 */
#include "CDescPages.h"

#include <utility>

using namespace descprogram;

namespace {
bool isPageKind(uint8_t kind)
{
    return kind == KindPage || kind == KindReadOnlyPage || kind == KindSummaryPage;
}
} // namespace

CDescPages::CDescPages()
{
    ResetPostState();
}

bool CDescPages::SelectProgram(const CCfgBlock *block)
{
    BudgetScope scope(*this);
    SetBlock(block);
    if (!block)
        return false;
    // Code before the header runs while the header is looked for.
    if (RunProgram() != ResultRecord || Peek() != KindHeader)
        return false;
    // The size check applies only to a header at the very start of the block; a header found
    // behind leading code is not held to it.
    if (Position() == 0 && BlockSize() < MinHeaderBlockBytes)
        return false;
    CfgHeaderInfo header;
    if (!ReadHeader(header))
        return false;
    UseHeader(header);
    ResetMachine(header.globalCount);
    m_currentPage = 0;
    return hasHeader();
}

void CDescPages::ResetPostState()
{
    for (ElementState &state : m_states) {
        // ParsePostLine clears this mark for the elements a post names, so an element the post
        // leaves out stays invalid.
        state.invalid = 1;
        state.text[0] = 0;
    }
}

// Reads the header again only for its effect on the position: the parsed copy is dropped and the
// walks go on from where the reader ends up.
bool CDescPages::ReadProgramHeader()
{
    if (!hasHeader())
        return false;
    Seek(header().kindPosition);
    CfgHeaderInfo again;
    return ReadHeader(again);
}

std::unique_ptr<CCfgRecord> CDescPages::NextRecord(bool pagesToo)
{
    if (!CountRecord())
        return nullptr;
    auto record = CCfgRecord::CreateFromReader(*this);
    // With pagesToo false the next page's record gives null, which is how an element walk finds
    // the end of its page.
    if (!record || !record->IsValid() || (!pagesToo && record->IsPage()))
        return nullptr;
    return record;
}

bool CDescPages::PrepareElement(unsigned &counter, CCfgRecord &record)
{
    if (counter >= StateCount || !record.IsValid())
        return false;
    // The cast holds because callers pass records from NextRecord(false), which lets no page
    // through.
    auto &element = static_cast<CCfgElement &>(record);
    ElementState &state = m_states[counter];
    // Nothing to prepare here: the walk goes on and the counter stays, so the next element uses
    // this same state.
    if (!element.Prepare(state))
        return true;
    bool ok = LocateValue(state.bindingIndex, state);
    if (ok && (state.kind == BindArea || state.kind == BindIdentification)) {
        ok = ReadValue(state, state.bindingIndex);
    } else if (ok && state.kind == BindRoutine) {
        // A getter: called with the value 123 and a status slot of 0; it leaves
        // the value on top and its status just above it.
        state.value = 123;
        CValueStack &stack = values();
        const uint32_t pushed = stack.Push(2);
        if (!pushed) {
            ok = false;
        } else {
            *stack.Slot(pushed) = 123;
            *stack.Slot(pushed + 1) = 0;
            // Tells the routine to read; ApplyValues runs the same routine with 0 to store a new
            // value.
            getFlag = 1;
            if (RunRoutine(state.bitOffset) != ResultEnd) {
                stack.Pop(1);
                stack.SetError(CValueStack::ErrorGetter);
                ok = false;
            } else {
                // The status lies one slot above the top, so it has to be fetched before anything
                // else is pushed.
                const uint64_t *status = stack.Slot(long(stack.top()) + 1);
                state.value = stack.Top32();
                stack.Pop(1);
                if (!status || *status != 0)
                    stack.SetError(CValueStack::ErrorGetter);
                ok = stack.error() == 0;
            }
        }
    }
    if (ok)
        state.shownValue = state.value;
    // An element that failed is counted too, although PreparePage stops at it.
    ++counter;
    m_elementCount = counter;
    return ok;
}

// Replays the program from its code start, so the code in front of the page has run and left its
// globals before the page is opened.
std::unique_ptr<CCfgPage> CDescPages::OpenCurrentPage()
{
    if (!hasHeader())
        return nullptr;
    Seek(header().codeStart);
    for (;;) {
        if (!CountRecord())
            return nullptr;
        RunProgram();
        if (!isPageKind(Peek()))
            return nullptr;
        // Takes the first page at or past the wanted position: with pages at 40 and 200, a current
        // page of 0 opens 40 and one of 100 opens 200.
        if (Position() >= m_currentPage)
            break;
        if (!SkipRecord())
            return nullptr;
    }
    auto record = CCfgRecord::CreateFromReader(*this);
    if (!record || !record->IsPage())
        return nullptr;
    return std::unique_ptr<CCfgPage>(static_cast<CCfgPage *>(record.release()));
}

bool CDescPages::ForEachElementOnPage(const Callback &callback, bool withPage)
{
    BudgetScope scope(*this);
    unsigned counter = 0;
    {
        auto page = OpenCurrentPage();
        if (!page)
            return false;
        if (withPage)
            callback(*this, counter, *page);
    }
    bool result = true;
    for (;;) {
        RunProgram();
        auto element = NextRecord(false);
        if (!element)
            break;
        result = callback(*this, counter, *element);
        if (!result)
            break;
    }
    // True when the records simply ran out, which includes a spent budget; that case shows only in
    // lastError().
    return result;
}

bool CDescPages::ForEachRecord(const Callback &callback)
{
    BudgetScope scope(*this);
    if (!ReadProgramHeader())
        return false;
    unsigned counter = 0;
    bool result = true;
    for (;;) {
        RunProgram();
        auto record = NextRecord(true);
        if (!record)
            break;
        result = callback(*this, counter, *record);
        if (!result)
            break;
    }
    return result;
}

bool CDescPages::ForEachPage(const Callback &callback)
{
    BudgetScope scope(*this);
    SavePosition saved(*this);
    const int frameBase = this->frameBase();
    const unsigned depth = callDepth();
    const uint32_t top = values().top();
    bool visited = false;
    if (ReadProgramHeader()) {
        for (;;) {
            RunProgram();
            if (!isPageKind(Peek()) || !CountRecord())
                break;
            const std::size_t position = Position();
            auto record = CCfgRecord::CreateFromReader(*this);
            if (!record)
                break;
            visited = true;
            // The counter carries the page's position here, not an index; BuildPage makes tab
            // names from it.
            unsigned counter = unsigned(position);
            if (!callback(*this, counter, *record))
                break;
            // Creating the record moved the reader, so it returns to the page's start before the
            // whole page is skipped.
            if (!Seek(position) || !SkipRecord())
                break;
        }
    }
    SetFrameBase(frameBase);
    SetCallDepth(depth);
    values().RestoreTop(top);
    return visited;
}

// An exact match wins, then the first page at or past the current one, then the first page. With
// pages at 40, 200 and 360 and 200 current, FindPage(360) gives 360 and FindPage(1) gives 200;
// with 500 current, FindPage(1) gives 40. The result is 0 when there is no page.
std::size_t CDescPages::FindPage(std::size_t position)
{
    BudgetScope scope(*this);
    SavePosition saved(*this);
    if (!hasHeader())
        return 0;
    const std::size_t wanted = position ? position : m_currentPage;
    std::size_t first = 0, current = 0;
    Seek(header().codeStart);
    for (;;) {
        RunProgram();
        const std::size_t at = Position();
        if (!isPageKind(Peek()) || !CountRecord())
            break;
        if (at == wanted)
            return at;
        if (!first)
            first = at;
        if (!current && at >= m_currentPage)
            current = at;
        if (!SkipRecord())
            break;
    }
    return current ? current : first;
}

bool CDescPages::PreparePage()
{
    BudgetScope scope(*this);
    m_elementCount = 0;
    return ForEachElementOnPage(
        [](CDescPages &pages, unsigned &counter, CCfgRecord &record) {
            return pages.PrepareElement(counter, record);
        },
        false);
}

bool CDescPages::EmitPage(bool keepPostedTexts)
{
    BudgetScope scope(*this);
    return ForEachElementOnPage(
        [keepPostedTexts](CDescPages &pages, unsigned &counter, CCfgRecord &record) {
            // Writing never stops the walk: a summary that cannot move on
            // simply ends the page at the next record.
            record.Emit(counter, pages.states(), keepPostedTexts);
            return true;
        },
        true);
}

bool CDescPages::BuildPage()
{
    BudgetScope scope(*this);
    if (PreparePage())
        return EmitPage(false);
    // All elements are prepared before the first is written, so a page with
    // an unreadable value is written without its elements.
    auto page = OpenCurrentPage();
    if (!page)
        return false;
    unsigned counter = 0;
    page->Emit(counter, states(), false);
    return false;
}

// Meets the elements in the order PreparePage did, so the states line up; the walk stops at the
// first element whose Validate returns false.
bool CDescPages::ValidatePage()
{
    BudgetScope scope(*this);
    return ForEachElementOnPage(
        [](CDescPages &pages, unsigned &counter, CCfgRecord &record) {
            return static_cast<CCfgElement &>(record).Validate(counter, pages.states());
        },
        false);
}
