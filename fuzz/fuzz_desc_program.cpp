// Arbitrary bytes as an "STLV" chunk body: every program found is selected,
// its pages are walked, prepared, written and posted back, its bound values
// read and written and its routines run. Nothing may crash, read outside the
// program or the image, or run past the step budget.

#include "CDescPages.h"
#include "CfgMemoryImage.h"
#include "FuzzCheck.h"
#include "ParseNumber.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Programs, pages and bindings looked at per input: enough to reach every kind
// of walk, few enough that one input stays well inside the time-out.
constexpr std::size_t MaxPrograms = 4;
constexpr std::size_t MaxPagesPerProgram = 6;
constexpr unsigned MaxBindingsPerProgram = 8;
// Smaller budgets than the model's: endless loops and walks are found just the
// same, at a tenth of the cost per input.
constexpr uint64_t StepBudget = descprogram::MaxSteps / 10;
constexpr uint64_t RecordBudget = descprogram::MaxWalkRecords / 10;
// Areas beyond this end are left out of the image: large buffers go through
// the sanitizer's mmap path on every input, which is slow on a loaded machine
// and finds nothing a small image does not.
constexpr std::size_t MaxImageBytes = 4096;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint16_t version = uint16_t(1 + (data[0] & 1));
    const bool post = (data[0] & 2) != 0;
    CCfgBlockList list;
    CCfgBlock *current = CDescInterpreter::LoadStlvChunk(list, 0x53544C56, version, data + 1,
                                                         size - 1, {}, {uint32_t(size), 0, 0});
    check((current != nullptr) == (list.GetCount() > 0));

    // The number parser on the same bytes.
    {
        std::string text(reinterpret_cast<const char *>(data), std::min<std::size_t>(size, 40));
        uint32_t value = 0;
        check(cfgnumber::ParseNumber(value, text.c_str(), 0, 10) <= text.size());
        check(cfgnumber::ParseNumber(value, text.c_str(), -int(text.size()), 16) <= text.size());
    }

    for (std::size_t i = 0; i < list.GetCount() && i < MaxPrograms; ++i) {
        CDescPages pages;
        pages.SetDeviceName("fuzz");
        pages.SetStepBudget(StepBudget);
        pages.SetRecordBudget(RecordBudget);
        // Everything done with one program shares one budget, as a page build
        // of the configuration model does; an endless loop costs it once.
        CDescInterpreter::BudgetScope budget(pages);
        if (!pages.SelectProgram(list.GetAt(i)))
            continue;
        std::vector<descprogram::MemoryArea> areas;
        for (unsigned a = 0; a < pages.header().areaCount && a < 256; ++a) {
            descprogram::MemoryArea area;
            if (pages.ReadMemoryArea(a, area) &&
                std::size_t(area.offset) + area.length < MaxImageBytes)
                areas.push_back(area);
        }
        CfgMemoryImage image;
        image.Layout(areas);
        image.MarkAllLoaded();
        image.SetIdentification(std::vector<uint8_t>(data, data + std::min<std::size_t>(size, 16)));
        pages.SetDataSource(&image);
        pages.SetServiceKey("service", "kelvo-1");

        std::vector<std::size_t> positions;
        pages.ForEachPage([&](CDescPages &, unsigned &position, CCfgRecord &) {
            positions.push_back(position);
            return positions.size() < MaxPagesPerProgram;
        });
        check(pages.stepsUsed() <= StepBudget);
        for (const std::size_t position : positions) {
            pages.SetCurrentPage(position);
            pages.ResetMachine(pages.globalCount());
            pages.BuildPage();
            check(pages.stepsUsed() <= StepBudget);
            check(pages.elementCount() <= CDescPages::StateCount);
            if (post) {
                pages.ResetPostState();
                for (unsigned s = 0; s < pages.elementCount(); ++s)
                    pages.states()[s].SetText(s % 2 ? "0x1F" : "1");
                pages.ValidatePage();
                pages.EmitPage(true);
                check(pages.stepsUsed() <= StepBudget);
            }
        }
        for (unsigned b = 0; b < pages.header().bindingCount && b < MaxBindingsPerProgram; ++b) {
            ElementState state;
            if (pages.ReadValue(state, uint16_t(b))) {
                state.value = ~state.value;
                check(pages.WriteValue(state, uint16_t(b)));
            }
            descprogram::ValueBinding binding;
            if (pages.ReadBinding(b, binding) && binding.kind() == descprogram::BindRoutine) {
                pages.ResetMachine(0);
                pages.RunRoutine(binding.offset);
                check(pages.stepsUsed() <= StepBudget);
                check(pages.callDepth() == 0);
            }
        }
    }
    return 0;
}
