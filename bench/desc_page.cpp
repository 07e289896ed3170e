// Building a configuration page from a description program: a summary page
// that shows 1,000 elements of four pages (numbers, hexadecimal numbers,
// check boxes, radio lists and values computed by routines, each behind a
// little visibility code), written into an HTML-like text.
//
// BM_EndlessLoopToItsStepBudget: how long a crafted program that loops
// without end runs until its step budget (descprogram::MaxSteps) stops it
// with its error, the time the model lock is held for it. The tests check
// that it stops there; this is how long that takes.

#include "../tests/stelvane/model/DescProgramBuilder.h"
#include "CDescPages.h"
#include "CfgMemoryImage.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace descprogram;
using Op = CDescInterpreter::Opcode;

namespace {

// Pages times ElementsPerPage gives the 1,000 elements; the benchmark checks the writer's count
// against the same product, so changing either constant keeps the check right.
constexpr unsigned Pages = 4;
constexpr unsigned ElementsPerPage = 250;

// Appends what an HTML writer would, so the figure includes building the text.
class TextWriter : public CfgPageWriter
{
public:
    std::string html;
    // Counted in WriteTextInput, WriteRadioList and WriteCheckbox. Radio groups and selects go
    // through WriteRadioList, so they are counted there once and must not add to it themselves.
    unsigned elements = 0;
    bool readOnly = false;

    bool IsReadOnlyPage() const override { return readOnly; }
    // Returns true on the first call for a writer and false after that, so the hidden field
    // appears once in its text.
    bool BeginReadOnlyPart() override
    {
        if (readOnly)
            return false;
        readOnly = true;
        html += "<input type=hidden name=f0 value=info>";
        return true;
    }
    void BeginSection(const std::string &title) override
    {
        html += "<h3>" + title + "</h3><table>";
    }
    void EndSection() override { html += "</table>"; }
    void BeginFieldGroup(const std::string &label, bool) override { html += "<tr><td>" + label; }
    void EndFieldGroup() override { html += "</tr>"; }
    void SetFieldError() override { html += "<!--error-->"; }
    void AppendRowPrefix(const std::string &text) override { html += text; }
    void WriteTextInput(const std::string &name, const std::string &label, const std::string &text,
                        unsigned width) override
    {
        ++elements;
        html += "<tr><td>" + label + "<td><input name=" + name + " value=\"" + text +
                "\" size=" + std::to_string(width) + ">";
    }
    void WriteRadioList(const std::string &name, const std::string &label,
                        const std::vector<std::string> &options, unsigned selected) override
    {
        ++elements;
        html += "<tr><td>" + label;
        // `selected` counts from 1: with 2, the option at index 1 is checked, and with 0 none is.
        for (unsigned i = 0; i < options.size(); ++i)
            html += "<input type=radio name=" + name + (i + 1 == selected ? " checked>" : ">") +
                    options[i] + "<br>";
    }
    void WriteRadioGroup(const std::string &name, const std::string &label,
                         const std::vector<std::string> &options, unsigned selected,
                         const std::string &) override
    {
        WriteRadioList(name, label, options, selected);
    }
    void WriteSelect(const std::string &name, const std::string &label,
                     const std::vector<std::string> &options, unsigned selected, unsigned,
                     bool) override
    {
        WriteRadioList(name, label, options, selected);
    }
    void WriteCheckbox(const std::string &name, const std::string &label, bool checked) override
    {
        ++elements;
        html += "<tr><td>" + label + "<td><input type=checkbox name=" + name +
                (checked ? " checked>" : ">");
    }
};

// Emits an empty summary page, then the four pages with their elements, then opcode 0 and the
// routine behind the computed values. Positions not known when a part is emitted are written as 0
// and patched later.
DescProgramBuilder makeProgram()
{
    DescProgramBuilder b;
    b.title = "benchmark device with a thousand elements";
    b.areas = {{0x01, 0, 0, 1024}};
    // Bindings 0 to 255, every odd one with BindingMsbFirst. The last two values vary with the
    // index: 17 gives 221 and 2, and 255 gives 3315 and 16.
    for (unsigned i = 0; i < 256; ++i)
        b.bindings.push_back({0, uint8_t(BindArea | (i % 2 ? BindingMsbFirst : 0)),
                              uint16_t(i * 13 % 8000), uint16_t(1 + i % 16)});
    // Its offset stays 0 here because the routine is emitted after the pages; it is filled in
    // below.
    b.bindings.push_back({0, BindRoutine, 0, 0}); // 256: a computed value
    std::size_t summaryLength = 0;
    b.page(KindSummaryPage, "Summary", summaryLength);
    b.endPage(summaryLength);
    for (unsigned p = 0; p < Pages; ++p) {
        std::size_t lengthAt = 0;
        b.page(KindPage, "Page " + std::to_string(p), lengthAt);
        for (unsigned e = 0; e < ElementsPerPage; ++e) {
            // Visible only from service level 0 on: always, but the code runs.
            b.op(Op::OpPushServiceLevel).push(0).op(Op::OpGe);
            // Remembers where the jump opcode stands. Its two operand bytes are 0 until the length
            // of the element's record is known.
            const std::size_t jumpAt = b.code.size();
            b.op(Op::OpJmpIfZero).u16(0);
            const std::size_t recordFrom = b.code.size();
            // The 1,000 elements share 256 bindings, so the index wraps: element 6 of page 1 is
            // number 256 and uses binding 0 again.
            const uint16_t binding = uint16_t((p * ElementsPerPage + e) % 256);
            const std::string label = "Value " + std::to_string(p * ElementsPerPage + e);
            // Each of the five kinds gets 50 elements per page, 200 in all. The kind depends on
            // `e` alone, so all pages have the same mix.
            switch (e % 5) {
            case 0:
                b.number(KindNumber, 6, binding, label, 0, 0xFFFF);
                break;
            case 1:
                b.number(KindHexNumber, 6, binding, label, 0, 0xFFFF);
                break;
            case 2:
                b.op(KindCheckbox).u16(binding).str(label);
                break;
            case 3:
                b.op(KindRadioList).u16(binding).str(label).varint(0).u16(13);
                // The count must match the number of strings that follow it.
                b.u8(3).str("off").str("on").str("auto");
                break;
            default:
                // Takes binding 256 instead of `binding`, so these 200 elements all show the
                // routine's value.
                b.number(KindNumber, 6, 256, label, 0, 0xFFFFFFFF);
                break;
            }
            // The distance counts from behind the operand to the end of the record and is stored
            // high byte first: a record of 20 bytes gives 0x00, 0x14. Anything added to the record
            // must be emitted before this point.
            const std::size_t skip = b.code.size() - recordFrom;
            b.code[jumpAt + 1] = uint8_t(skip >> 8);
            b.code[jumpAt + 2] = uint8_t(skip);
        }
        b.endPage(lengthAt);
    }
    b.op(0);
    // The routine: the area value of binding 5, doubled.
    b.bindings[256].offset = b.routineOffset(b.here());
    b.op(Op::OpLoadValue).u16(5).push(2).op(Op::OpMul).op(Op::OpStoreLocal1 + 1);
    b.op(Op::OpReturnDrop).u8(1);
    return b;
}

void BM_SummaryPageOf1000Elements(benchmark::State &state)
{
    const DescProgramBuilder builder = makeProgram();
    const auto bytes = builder.build();
    CCfgBlock block(1, "bench", 0, 1);
    block.SetData(bytes.data(), bytes.size());
    CDescPages pages;
    if (!pages.SelectProgram(&block)) {
        state.SkipWithError("program not accepted");
        return;
    }
    CfgMemoryImage image;
    // Laid out from the same areas the program was built with, so both describe the same memory.
    image.Layout(builder.areas);
    // Gives neighbouring bytes different values, cut to 8 bits: byte 7 gets 259, stored as 3. Byte
    // 0 is left as Layout() made it.
    for (std::size_t i = 1; i < image.image().size(); ++i)
        image.image()[i] = uint8_t(i * 37);
    image.MarkAllLoaded();
    pages.SetDataSource(&image);
    std::size_t htmlBytes = 0;
    unsigned elements = 0;
    for (auto _ : state) {
        // A new writer for each pass, so text, count and read-only flag start afresh; a shared one
        // would add up the elements of all passes and fail the check below.
        TextWriter writer;
        pages.SetWriter(&writer);
        pages.ResetMachine(pages.globalCount());
        if (!pages.BuildPage()) {
            state.SkipWithError(pages.lastError().c_str());
            return;
        }
        // The writer ends with the pass, so its sizes are copied out; the counters show those of
        // the last pass.
        htmlBytes = writer.html.size();
        elements = writer.elements;
        benchmark::DoNotOptimize(writer.html.data());
    }
    // A page that leaves out elements would be built faster, so its time is not reported as a
    // valid figure.
    if (elements != Pages * ElementsPerPage) {
        state.SkipWithError("the page does not show every element");
        return;
    }
    state.counters["elements"] = double(elements);
    state.counters["html_bytes"] = double(htmlBytes);
    state.counters["program_bytes"] = double(bytes.size());
}
BENCHMARK(BM_SummaryPageOf1000Elements)->Unit(benchmark::kMillisecond);

void BM_EndlessLoopToItsStepBudget(benchmark::State &state)
{
    DescProgramBuilder builder;
    const std::size_t top = builder.here();
    // Each round pushes 1 and the jump takes it as nonzero, so control returns to `top` every time
    // and nothing in the program ends the loop.
    builder.push(1).jumpTo(Op::OpJmpIfNonzero, top);
    const auto bytes = builder.build();
    CCfgBlock block(1, "bench", 0, 1);
    block.SetData(bytes.data(), bytes.size());
    CDescPages pages;
    if (!pages.SelectProgram(&block)) {
        state.SkipWithError("program not accepted");
        return;
    }
    CfgMemoryImage image;
    // The image has no layout, as the loop loads no values.
    pages.SetDataSource(&image);
    uint64_t steps = 0;
    for (auto _ : state) {
        // Reset, then seek, then run, in every pass: the run before stopped inside the loop with
        // its steps used up.
        pages.ResetMachine(0);
        pages.Seek(builder.codeStart());
        // Any other result means the time is not that of a full budget, so the benchmark stops
        // with an error.
        if (pages.RunProgram() != CDescInterpreter::ResultBudget) {
            state.SkipWithError("the loop did not end at its budget");
            return;
        }
        steps = pages.stepsUsed();
    }
    state.counters["steps"] = double(steps);
    // Steps of one pass times the passes, divided by the measured time: 10 passes of 1,000 steps
    // in 2 s would give 5,000 per second.
    state.counters["steps_per_s"] =
        benchmark::Counter(double(steps) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EndlessLoopToItsStepBudget)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
