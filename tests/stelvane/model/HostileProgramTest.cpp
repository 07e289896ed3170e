// Crafted programs end within their budget (steps, records, stack) with a
// clear error that names the device, and leave the model usable.

#include "CDescPages.h"
#include "CfgMemoryImage.h"
#include "DescProgramBuilder.h"
#include "RecordingWriter.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

using namespace descprogram;
using Op = CDescInterpreter::Opcode;
using R = CDescInterpreter::Result;

namespace {

// One row of the table: a program, the way to drive it, and what tells its expected ending from
// another one.
struct HostileCase
{
    // Goes into the failure messages, since all rows share one loop and a failed check would not
    // name its row otherwise.
    const char *what;
    // Builds the program; code runs from the first code byte.
    std::function<void(DescProgramBuilder &)> build;
    // Page build (walks and routines) instead of a plain run.
    bool buildPage;
    int result; // of the plain run
    // Searched for inside lastError(), so a fragment is enough; "value stack" serves the overflow
    // and both underflow rows.
    const char *reason;
};

// The position is taken before the jump is written, so the target is the jump's own opcode. With
// OpJmp this spins without touching a stack; with OpCall each round nests one call deeper until
// the call stack is full.
void selfJump(DescProgramBuilder &b, uint8_t opcode)
{
    b.jumpTo(opcode, b.here());
}

// A page whose one number element is read through a value routine.
void getterPage(DescProgramBuilder &b, const std::function<void(DescProgramBuilder &)> &routine)
{
    // The routine's offset is a placeholder here: it is known only after the page is written, and
    // is filled in below.
    b.bindings = {{0, BindRoutine, 0, 0}};
    std::size_t lengthAt = 0;
    b.page(KindPage, "Page", lengthAt);
    b.number(KindNumber, 4, 0, "n", 0, 100);
    b.endPage(lengthAt);
    // Opcode 0 ends a run, so code that goes on past the page does not fall into the routine
    // stored behind it.
    b.op(0);
    // Must come after the end opcode and before the routine is written, so that the binding points
    // at the routine's first byte.
    b.bindings[0].offset = b.routineOffset(b.here());
    routine(b);
}

} // namespace

// Each case gets its own builder, block and model. After the crafted program has ended, the same
// model must still run a harmless one, which shows that no exhausted budget or old error sticks.
TEST(HostilePrograms, EndWithAClearErrorWithinTheBudget)
{
    const std::vector<HostileCase> cases = {
        {"endless loop", [](auto &b) { selfJump(b, Op::OpJmp); }, false, R::ResultBudget,
         "endless loop"},
        {"endless conditional loop",
         [](auto &b) {
             // The conditional jump takes back the 1 pushed in the same round, so the value stack
             // stays level and it is the step budget that ends the loop.
             const std::size_t top = b.here();
             b.push(1).jumpTo(Op::OpJmpIfNonzero, top);
         },
         false, R::ResultBudget, "endless loop"},
        {"deep recursion", [](auto &b) { selfJump(b, Op::OpCall); }, false, R::ResultStack,
         "call stack full"},
        {"value stack overflow",
         [](auto &b) {
             // Differs from the conditional loop only in the jump: nothing takes the 1 away, so
             // every round leaves a value behind and the stack fills before the steps run out.
             const std::size_t top = b.here();
             b.push(1).jumpTo(Op::OpJmp, top);
         },
         false, R::ResultStack, "value stack"},
        {"stack underflow", [](auto &b) { b.op(Op::OpDrop); }, false, R::ResultStack,
         "value stack"},
        {"return underflow", [](auto &b) { b.op(Op::OpReturnValue).u8(200); }, false,
         R::ResultStack, "value stack"},
        {"jump outside the program", [](auto &b) { b.op(Op::OpJmp).u16(0x7000); }, false,
         R::ResultOperand, "outside the program"},
        {"jump before the program", [](auto &b) { b.op(Op::OpJmp).u16(0x8000); }, false,
         R::ResultOperand, "outside the program"},
        {"operand cut off by the end", [](auto &b) { b.op(Op::OpTestServiceEntries).u8(200); },
         false, R::ResultOperand, "operand missing"},
        {"routine recursion through its own binding",
         [](auto &b) {
             // Loading value 0 runs the bound routine, whose first instruction loads value 0
             // again. The nesting goes through the binding and not through OpCall, hence
             // ResultNoRoom and not ResultStack.
             b.bindings = {{0, BindRoutine, 0, 0}};
             b.op(Op::OpLoadValue).u16(0).op(0);
             b.bindings[0].offset = b.routineOffset(b.here());
             b.op(Op::OpLoadValue).u16(0).op(Op::OpRet);
         },
         false, R::ResultNoRoom, "nested too deep"},
        {"huge string",
         [](auto &b) {
             // The text is 100 bytes over the limit, so the page must end at this record with an
             // error instead of passing the text on.
             std::size_t lengthAt = 0;
             b.page(KindPage, "Page", lengthAt);
             b.op(KindSection).str(std::string(MaxStringBytes + 100, 'x'));
             b.endPage(lengthAt);
         },
         true, R::ResultRecord, "text longer"},
        {"endless walk over records",
         [](auto &b) {
             std::size_t lengthAt = 0;
             b.page(KindPage, "Page", lengthAt);
             // Taken after the page header, so each round walks one more section record. That uses
             // up records, and the error speaks of a walk, not of a loop.
             const std::size_t again = b.here();
             b.op(KindSection).str("s");
             b.jumpTo(Op::OpJmp, again);
             b.endPage(lengthAt);
         },
         true, R::ResultRecord, "endless walk"},
        {"endless getter", [](auto &b) { getterPage(b, [](auto &r) { selfJump(r, Op::OpJmp); }); },
         true, R::ResultRecord, "endless loop"},
        {"recursive getter",
         [](auto &b) {
             // The same recursion as in the plain run, now started by the page reading its number
             // element.
             getterPage(b, [](auto &r) { r.op(Op::OpLoadValue).u16(0).op(Op::OpRet); });
         },
         true, R::ResultRecord, "nested too deep"},
    };
    // Only printed at the end; no check depends on the time.
    std::chrono::milliseconds longest{0};
    for (const auto &c : cases) {
        DescProgramBuilder builder;
        c.build(builder);
        const auto bytes = builder.build();
        CCfgBlock block(1, "prog", 0, 1);
        block.SetData(bytes.data(), bytes.size());
        CDescPages pages;
        // Set before the run, because the error text has to carry this name.
        pages.SetDeviceName("0x21 (serial 12345678)");
        ASSERT_TRUE(pages.SelectProgram(&block)) << c.what;
        CfgMemoryImage image;
        pages.SetDataSource(&image);
        RecordingWriter writer;
        pages.SetWriter(&writer);

        const auto started = std::chrono::steady_clock::now();
        if (c.buildPage) {
            pages.BuildPage();
            // A page build is judged by the lines that reached the writer, with a margin of 10
            // over the record limit.
            EXPECT_LE(writer.lines.size(), MaxWalkRecords + 10) << c.what;
        } else {
            pages.Seek(builder.codeStart());
            EXPECT_EQ(pages.RunProgram(), c.result) << c.what;
        }
        longest = std::max(longest, std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - started));
        // The budget is counted in steps and records, so what ended the run
        // is its outcome (the result, the error) within those counts; how
        // long the budget takes is bench_desc_page's figure.
        EXPECT_LE(pages.stepsUsed(), MaxSteps) << c.what;
        // Looked at before the reset below, after which the same model must report an empty error.
        const std::string &error = pages.lastError();
        EXPECT_NE(error.find("Device 0x21 (serial 12345678)"), std::string::npos)
            << c.what << ": " << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;

        // The model stays usable: the next operation starts a fresh budget.
        pages.ResetMachine(0);
        DescProgramBuilder fine;
        fine.push(1).op(0);
        const auto fineBytes = fine.build();
        CCfgBlock fineBlock;
        fineBlock.SetData(fineBytes.data(), fineBytes.size());
        ASSERT_TRUE(pages.SelectProgram(&fineBlock)) << c.what;
        pages.Seek(fine.codeStart());
        EXPECT_EQ(pages.RunProgram(), R::ResultEnd) << c.what;
        EXPECT_EQ(pages.lastError(), "") << c.what;
    }
    testsupport::printTime("longest_case_ms", longest.count());
}

TEST(HostilePrograms, BudgetsCanBeSetPerModel)
{
    DescProgramBuilder builder;
    std::size_t lengthAt = 0;
    builder.page(KindPage, "Page", lengthAt);
    const std::size_t again = builder.here();
    // One record and a jump back to it. A round costs one record and one step, so with 100 records
    // and 1000 steps allowed it is the record budget that runs out first.
    builder.op(KindGroupEnd);
    builder.jumpTo(Op::OpJmp, again);
    builder.endPage(lengthAt);
    const auto bytes = builder.build();
    CCfgBlock block;
    block.SetData(bytes.data(), bytes.size());
    CDescPages pages;
    ASSERT_TRUE(pages.SelectProgram(&block));
    pages.SetStepBudget(1000);
    pages.SetRecordBudget(100);
    RecordingWriter writer;
    pages.SetWriter(&writer);
    {
        // One operation: the walk stops at its record budget.
        CDescInterpreter::BudgetScope scope(pages);
        pages.EmitPage(false);
        EXPECT_TRUE(pages.budgetExceeded());
        EXPECT_LE(writer.lines.size(), 100u);
        // Within the same operation every later run stops at once.
        pages.Seek(builder.codeStart());
        EXPECT_EQ(pages.RunProgram(), R::ResultBudget);
    }
    // The record at again is one byte long, so this starts on the jump. The jump is the single
    // step counted; it lands on the record, which ends a plain run with ResultRecord.
    pages.Seek(again + 1);
    EXPECT_EQ(pages.RunProgram(), R::ResultRecord); // a fresh operation, a fresh budget
    EXPECT_EQ(pages.stepsUsed(), 1u);
}
