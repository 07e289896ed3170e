// The interpreter: the opcode edge cases, jumps and calls, frames, the
// sticky stack error, value routines and bound values.

#include "CDescPages.h"
#include "CfgMemoryImage.h"
#include "DescProgramBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace descprogram;
using Op = CDescInterpreter::Opcode;
using R = CDescInterpreter::Result;

namespace {

// A program built from a builder, selected in a fresh model, positioned at
// its first code byte.
struct Machine
{
    // The builder is taken by value, so the 0 added here stays out of the caller's copy. Tests go
    // on asking their own builder for codeStart() and routineOffset(), and the answers still fit
    // the built block because the extra byte goes behind all the code they measure.
    explicit Machine(DescProgramBuilder builder)
    {
        builder.op(0); // the code ends before the end marker
        const auto bytes = builder.build();
        block.SetData(bytes.data(), bytes.size());
        pages = std::make_unique<CDescPages>();
        pages->SetDeviceName("test device");
        EXPECT_TRUE(pages->SelectProgram(&block));
        // The image is laid out from the same area list that build() wrote into the program, so an
        // area index in a binding means the same area in both. Areas start out loaded; a test that
        // needs an unloaded one clears its state byte afterwards.
        image.Layout(builder.areas);
        image.MarkAllLoaded();
        pages->SetDataSource(&image);
        pages->Seek(builder.codeStart());
    }
    int run() { return pages->RunProgram(); }
    // Dereferences the top slot, so call it just where the run is expected to have left a value.
    uint64_t top() { return *pages->values().TopSlot(); }

    // pages is handed the addresses of block and image, so it is declared last and destroyed
    // first. For the same reason a Machine has to stay at one address once it is built.
    CCfgBlock block;
    CfgMemoryImage image;
    std::unique_ptr<CDescPages> pages;
};

// Lets a table row mix opcode names and plain numbers in one brace list. A constant that does not
// fit in a byte fails to compile there, as narrowing is not allowed in braces.
std::vector<uint8_t> op(std::initializer_list<uint8_t> bytes)
{
    return bytes;
}

struct OpcodeCase
{
    const char *what;
    std::vector<uint8_t> code;
    int result;
    // Empty where a row ends in an error or without a value, so that top() is not called for it.
    std::optional<uint64_t> top;
};

// The value that true comparisons and logical operators push: all 64 bits set, not 1.
constexpr uint64_t All = ~uint64_t(0);

} // namespace

TEST(DescInterpreter, OpcodeEdgeCases)
{
    // Literals are varints, so 0x9F is one byte that pushes 0xFFFFFFFF. Adding 1 to it must give
    // 0x100000000, which shows that slots are 64 bits wide. The later push is the right-hand
    // operand: 17 then 5 divides to 3. In the and/xor/or row 12 & 10 is 8, 8 ^ 5 is 13 and 13 | 16
    // is 29. Jump operands are two bytes, high byte first, counted from the operand's end: an
    // offset of 2 skips one PUSH with its one-byte literal.
    const std::vector<OpcodeCase> cases = {
        {"end at once", op({0}), R::ResultEnd, {}},
        {"record not consumed", op({4}), R::ResultRecord, {}},
        {"32-bit literal widens", op({Op::OpPush, 0x9F, Op::OpPush, 1, Op::OpAdd}), R::ResultEnd,
         0x100000000ull},
        {"division by zero", op({Op::OpPush, 5, Op::OpPush, 0, Op::OpDiv}), R::ResultStack, {}},
        {"modulo by zero", op({Op::OpPush, 5, Op::OpPush, 0, Op::OpMod}), R::ResultStack, {}},
        {"shift by 64", op({Op::OpPush, 1, Op::OpPush, 64, Op::OpShl}), R::ResultEnd, 0},
        {"shift by 63", op({Op::OpPush, 1, Op::OpPush, 63, Op::OpShl}), R::ResultEnd,
         0x8000000000000000ull},
        {"shift right by 0xFFFFFFFF", op({Op::OpPush, 0x9F, Op::OpPush, 0x9F, Op::OpShr}),
         R::ResultEnd, 0},
        {"shift by 0", op({Op::OpPush, 9, Op::OpPush, 0, Op::OpShl}), R::ResultEnd, 9},
        {"less than is all ones", op({Op::OpPush, 3, Op::OpPush, 5, Op::OpLt}), R::ResultEnd, All},
        {"greater than false", op({Op::OpPush, 3, Op::OpPush, 5, Op::OpGt}), R::ResultEnd, 0},
        {"le equal", op({Op::OpPush, 5, Op::OpPush, 5, Op::OpLe}), R::ResultEnd, All},
        {"ge", op({Op::OpPush, 4, Op::OpPush, 5, Op::OpGe}), R::ResultEnd, 0},
        {"eq", op({Op::OpPush, 5, Op::OpPush, 5, Op::OpEq}), R::ResultEnd, All},
        {"ne", op({Op::OpPush, 5, Op::OpPush, 5, Op::OpNe}), R::ResultEnd, 0},
        {"comparisons are unsigned",
         op({Op::OpPush, 0, Op::OpPush, 1, Op::OpSub, Op::OpPush, 1, Op::OpGt}), R::ResultEnd, All},
        {"lnot of 0", op({Op::OpPush, 0, Op::OpLnot}), R::ResultEnd, All},
        {"lnot of 7", op({Op::OpPush, 7, Op::OpLnot}), R::ResultEnd, 0},
        {"not", op({Op::OpPush, 0, Op::OpNot}), R::ResultEnd, All},
        {"bit", op({Op::OpPush, 6, Op::OpPush, 1, Op::OpBit}), R::ResultEnd, 1},
        {"bit beyond 63", op({Op::OpPush, 6, Op::OpPush, 0x9F, Op::OpBit}), R::ResultEnd, 0},
        {"sub wraps", op({Op::OpPush, 0, Op::OpPush, 1, Op::OpSub}), R::ResultEnd, All},
        {"mul keeps low 64 bits",
         op({Op::OpPush, 0x9F, Op::OpPush, 0x9F, Op::OpMul, Op::OpPush, 0x9F, Op::OpMul}),
         R::ResultEnd, 0xFFFFFFFE00000001ull * 0xFFFFFFFFull},
        {"div and mod", op({Op::OpPush, 17, Op::OpPush, 5, Op::OpDiv}), R::ResultEnd, 3},
        {"mod", op({Op::OpPush, 17, Op::OpPush, 5, Op::OpMod}), R::ResultEnd, 2},
        {"and xor or",
         op({Op::OpPush, 12, Op::OpPush, 10, Op::OpAnd, Op::OpPush, 5, Op::OpXor, Op::OpPush, 16,
             Op::OpOr}),
         R::ResultEnd, 29},
        {"land", op({Op::OpPush, 2, Op::OpPush, 0, Op::OpLand}), R::ResultEnd, 0},
        {"lor", op({Op::OpPush, 2, Op::OpPush, 0, Op::OpLor}), R::ResultEnd, All},
        {"jump 0 continues", op({Op::OpJmp, 0, 0, Op::OpPush, 7}), R::ResultEnd, 7},
        {"jump if zero taken",
         op({Op::OpPush, 0, Op::OpJmpIfZero, 0, 2, Op::OpPush, 1, Op::OpPush, 2}), R::ResultEnd, 2},
        {"jump if nonzero not taken",
         op({Op::OpPush, 1, Op::OpPush, 0, Op::OpJmpIfNonzero, 0, 2, Op::OpPush, 9}), R::ResultEnd,
         9},
        {"jump if setting (get flag 0) taken",
         op({Op::OpPush, 1, Op::OpJmpIfSetting, 0, 2, Op::OpPush, 9}), R::ResultEnd, 1},
        {"jump if getting not taken", op({Op::OpJmpIfGetting, 0, 2, Op::OpPush, 9}), R::ResultEnd,
         9},
        {"return without caller", op({Op::OpRet}), R::ResultNoCaller, {}},
        {"drop on empty stack", op({Op::OpDrop}), R::ResultStack, {}},
        {"binary operator on one value", op({Op::OpPush, 1, Op::OpAdd}), R::ResultStack, {}},
        {"unary operator on empty stack", op({Op::OpNot}), R::ResultStack, {}},
        {"set reset offer 2", op({Op::OpSetResetOffer, 0, 2}), R::ResultInvalidOpcode, {}},
        {"invalid opcode 2", op({2}), R::ResultInvalidOpcode, {}},
        {"invalid opcode 3", op({3}), R::ResultInvalidOpcode, {}},
        {"invalid opcode 81", op({81}), R::ResultInvalidOpcode, {}},
        {"invalid opcode 255", op({255}), R::ResultInvalidOpcode, {}},
        {"local 1 below an empty frame", op({Op::OpLoadLocal1}), R::ResultStack, {}},
        {"global 0 does not exist", op({Op::OpLoadGlobal, 0}), R::ResultStack, {}},
        {"enter reserves locals",
         op({Op::OpEnter, 2, Op::OpPush, 4, Op::OpStoreLocal1 + 1, Op::OpLoadLocal1 + 1}),
         R::ResultEnd, 4},
    };
    for (const auto &c : cases) {
        // A fresh builder for each row means version 3 without a prefix, so jump operands count
        // from their own end, and no areas, bindings or globals exist. That is why even global 0
        // or a local in an empty frame must fail.
        DescProgramBuilder builder;
        builder.code = c.code;
        Machine m(builder);
        EXPECT_EQ(m.run(), c.result) << c.what;
        // This asks whether the row names a value, not whether the value is nonzero, so rows that
        // expect 0 are checked too.
        if (c.top) {
            EXPECT_EQ(m.top(), *c.top) << c.what;
        }
        // An opcode that belongs to a record stops the run with the position still on its kind
        // byte, so the caller can read the record from the start.
        if (c.result == R::ResultRecord) {
            EXPECT_EQ(m.pages->Position(), builder.codeStart()) << c.what;
        }
    }
}

TEST(DescInterpreter, ResetOfferAndServiceLevelOpcodes)
{
    DescProgramBuilder builder;
    // The operand 0 is stored in resetOffer, while the opcode table shows that 2 is refused. 0x105
    // is 256 + 5 and comes back as 5, so the service level drops the 0x100 bit; pushing it again
    // gives the reduced value.
    builder.op(Op::OpSetResetOffer).u16(0).push(0x105).op(Op::OpPopServiceLevel);
    builder.op(Op::OpPushServiceLevel);
    Machine m(builder);
    EXPECT_EQ(m.run(), R::ResultEnd);
    EXPECT_EQ(m.pages->resetOffer, 0);
    EXPECT_EQ(m.pages->serviceLevel, 5);
    EXPECT_EQ(m.top(), 5u);
}

TEST(DescInterpreter, JumpBaseByFormatVersion)
{
    for (const uint16_t version : {uint16_t(2), uint16_t(3), uint16_t(4)}) {
        DescProgramBuilder builder;
        builder.version = version;
        // SelectProgram accepts a version-2 header at 162 but not at 0, so this version needs the
        // preamble.
        builder.prefix = version == 2 ? 162 : 0;
        builder.push(1);
        // An index into code, not a position in the block, because it is used to cut the code back
        // to this point.
        const std::size_t jumpAt = builder.code.size();
        // The target is not known yet. Any jump takes 3 bytes whatever its operand, so this one
        // holds the place and makes here() right for what follows.
        builder.jumpTo(Op::OpJmp, 0); // patched below
        builder.push(2).op(0);
        const std::size_t target = builder.here();
        builder.push(3);
        // Re-aim the jump at `target` now that it is known.
        builder.code.resize(jumpAt);
        // In code offsets, the operand ends at 5 and the target is 8. Versions 3 and 4 therefore
        // store 3, and version 2 stores 3 - 163 = -160.
        builder.jumpTo(Op::OpJmp, target);
        builder.push(2).op(0).push(3);
        Machine m(builder);
        EXPECT_EQ(m.run(), R::ResultEnd) << version;
        // A jump that was not taken would run into PUSH 2 and the 0 behind it, ending with 2 on
        // top. With the jump taken the stack holds 1 and 3.
        EXPECT_EQ(m.top(), 3u) << version;
        EXPECT_EQ(m.pages->values().top(), 2u) << version;
    }
    // Version 2: the operand counts from the operand's end plus the header
    // record pointer (163), so an offset of 0 lands 163 bytes further on.
    DescProgramBuilder builder;
    builder.version = 2;
    builder.prefix = 162;
    builder.op(Op::OpJmp).u16(0);
    Machine m(builder);
    // The opcode and its operand take 3 bytes. Code starts at 162 + 23 + 43 = 228, so the operand
    // ends at 231 and the jump aims at 394, while the block has 233 bytes.
    const std::size_t after = builder.codeStart() + 3;
    EXPECT_EQ(m.run(), R::ResultOperand); // after + 163 lies past this short program
    EXPECT_GT(after + 163, m.block.size());
}

TEST(DescInterpreter, CallsFramesAndReturns)
{
    // PUSH 7; CALL f; 0 -- f: PUSH 9; STORE_LOCAL 1; RET
    DescProgramBuilder builder;
    builder.push(7);
    // Same two passes as for a forward jump: emit a placeholder call to learn where f starts, cut
    // the code back to here, then emit the call and everything behind it again.
    const std::size_t callAt = builder.code.size();
    builder.op(Op::OpCall).u16(0).op(0);
    const std::size_t f = builder.here();
    builder.push(9).op(Op::OpStoreLocal1).op(Op::OpRet);
    builder.code.resize(callAt);
    builder.jumpTo(Op::OpCall, f).op(0).push(9).op(Op::OpStoreLocal1).op(Op::OpRet);
    Machine m(builder);
    EXPECT_EQ(m.run(), R::ResultEnd);
    // STORE_LOCAL 1 right after the call wrote into the caller's last argument.
    EXPECT_EQ(m.pages->values().top(), 1u);
    // Would still be 7 if local 1 named a fresh slot of the callee. PUSH 9 puts a second value up,
    // the store pops it into the slot of the 7, and RET leaves that one slot.
    EXPECT_EQ(m.top(), 9u);
    EXPECT_EQ(m.pages->callDepth(), 0u);
    EXPECT_EQ(m.pages->frameBase(), 0);
}

TEST(DescInterpreter, The33rdNestedCallFails)
{
    DescProgramBuilder builder;
    const std::size_t self = builder.here();
    // The call is its own target: its operand is -3, from the operand's end back to the opcode, so
    // it nests until the call stack is full.
    builder.jumpTo(Op::OpCall, self);
    Machine m(builder);
    EXPECT_EQ(m.run(), R::ResultStack);
    // The refused call adds no frame, and RunProgram leaves the existing ones in place. RunRoutine
    // differs: it removes the frames of a failed routine.
    EXPECT_EQ(m.pages->callDepth(), CDescInterpreter::CallStackDepth);
}

TEST(DescInterpreter, StackErrorIsStickyUntilRoutineOrReset)
{
    DescProgramBuilder builder;
    // One push more than the stack has room for: the first 63 succeed and the 64th sets the error.
    for (int i = 0; i < 64; ++i)
        builder.push(1);
    // From here on the program has separate entry points, each closed by 0 or RET and reached
    // through Seek or RunRoutine, so one machine keeps its error word from step to step.
    const std::size_t later = builder.here();
    builder.push(1).op(0);
    const std::size_t dropAt = builder.here();
    builder.op(Op::OpDrop).op(0);
    const std::size_t routine = builder.here();
    builder.op(Op::OpRet);
    Machine m(builder);
    EXPECT_EQ(m.run(), R::ResultStack);
    EXPECT_EQ(m.pages->values().top(), 63u); // 63 slots hold values
    m.pages->Seek(dropAt);
    EXPECT_EQ(m.run(), R::ResultEnd); // DROP still works
    m.pages->Seek(later);
    EXPECT_EQ(m.run(), R::ResultStack); // the error word is still set
    // Running even an empty routine clears the error word. The position does not matter here, as
    // the next step seeks again.
    EXPECT_EQ(m.pages->RunRoutine(builder.routineOffset(routine)), R::ResultEnd);
    // Another DROP first, so the push that follows is sure to find a free slot and its result
    // depends on the error word alone.
    m.pages->Seek(dropAt);
    EXPECT_EQ(m.run(), R::ResultEnd);
    m.pages->Seek(later);
    EXPECT_EQ(m.run(), R::ResultEnd);
    // Sets the error by hand to show that ResetMachine clears it as well.
    m.pages->values().SetError(CValueStack::ErrorAccess);
    m.pages->ResetMachine(0);
    m.pages->Seek(later);
    EXPECT_EQ(m.run(), R::ResultEnd);
}

TEST(DescInterpreter, GlobalsSitBelowTheFloor)
{
    DescProgramBuilder builder;
    builder.globals = 2;
    // Globals are numbered from 1, so 2 is the last of the two. The load puts a copy of the 5
    // above them, which the first DROP removes.
    builder.push(5).op(Op::OpStoreGlobal).u8(2).op(Op::OpLoadGlobal).u8(2).op(Op::OpDrop);
    builder.op(Op::OpDrop);
    Machine m(builder);
    EXPECT_EQ(m.run(), R::ResultStack); // the second DROP would pop a global
    EXPECT_EQ(*m.pages->values().Slot(2), 5u);
    // The refused DROP leaves the stack at the floor, with both globals in place.
    EXPECT_EQ(m.pages->values().top(), 2u);
    m.pages->ResetMachine(70); // clipped, with the error bit
    EXPECT_EQ(m.pages->values().top(), 64u);
    EXPECT_NE(m.pages->values().error(), 0u);
}

TEST(DescInterpreter, BoundValues)
{
    DescProgramBuilder builder;
    // Each area has one state byte in front of its data. Area 0 has its state at 0 and its data at
    // 1 to 4, which puts the state of area 1 at 5 and its data at 6 and 7.
    builder.areas = {{0x10, 0, 0, 4}, {0x11, 0, 5, 2}};
    builder.bindings = {
        {0, BindArea, 8, 12},                   // 0: area 0, bits 8-19
        {0, BindIdentification, 0, 16},         // 1: identification
        {0, BindRoutine, 0, 0},                 // 2: routine, patched below
        {0, BindNone, 0, 0},                    // 3: none
        {1, BindArea, 0, 16},                   // 4: area 1
        {0, BindArea | BindingMsbFirst, 30, 8}, // 5: past the area's end
    };
    // LOAD_VALUE 2; 0 -- routine: JMP_IF_SETTING set; PUSH 42; RETURN_VALUE 2;
    // set: RETURN_DROP 2 (takes the value, leaves the status 0 above the top)
    builder.op(Op::OpLoadValue).u16(2).op(0);
    // The binding table stands before the code, so all six bindings must be in the list before a
    // position is taken. Patching an offset later is fine; adding a binding would move the code.
    const std::size_t routine = builder.here();
    builder.bindings[2].offset = builder.routineOffset(routine);
    // The 4 bytes skipped when setting are PUSH 42 and RETURN_VALUE 2, two bytes each.
    builder.op(Op::OpJmpIfSetting).u16(4).push(42).op(Op::OpReturnValue).u8(2);
    builder.op(Op::OpReturnDrop).u8(2);
    Machine m(builder);
    EXPECT_EQ(m.run(), R::ResultEnd);
    EXPECT_EQ(m.top(), 42u);
    // Just the returned value is left; what the routine used besides it is gone.
    EXPECT_EQ(m.pages->values().top(), 1u);
    EXPECT_EQ(m.pages->callDepth(), 0u);

    // Builds a machine around other code but with the same tables and routine. The routine moves
    // with the length of that code, so binding 2 is aimed again each time.
    const auto runCode = [&](std::vector<uint8_t> code) {
        DescProgramBuilder b = builder;
        b.code = code;
        b.code.push_back(0);
        const std::size_t r = b.here();
        b.bindings[2].offset = b.routineOffset(r);
        b.op(Op::OpJmpIfSetting).u16(4).push(42).op(Op::OpReturnValue).u8(2);
        b.op(Op::OpReturnDrop).u8(2);
        // Built on the heap so that it keeps its address when returned, since pages was given
        // pointers to its members.
        auto machine = std::make_unique<Machine>(b);
        // Filled in after the constructor has laid out the image. These are the first three data
        // bytes of area 0.
        machine->image.image()[1] = 0xAB;
        machine->image.image()[2] = 0xCD;
        machine->image.image()[3] = 0xEF;
        machine->image.SetIdentification({0x34, 0x12});
        return machine;
    };
    {
        auto x = runCode({Op::OpLoadValue, 0, 0, Op::OpLoadValue, 0, 1});
        EXPECT_EQ(x->run(), R::ResultEnd);
        // Identification bytes are read low byte first: 0x34, 0x12 gives 0x1234.
        EXPECT_EQ(x->top(), 0x1234u);
        // Bits 8 to 19, lowest first: 0xCD supplies the low eight bits and the low half of 0xEF
        // the upper four, giving 0xFCD.
        EXPECT_EQ(*x->pages->values().Slot(1), 0xFCDu);
    }
    {
        // Storing into area bits marks the area modified; only the bound bits change.
        auto x = runCode({Op::OpPush, 0x7F, Op::OpStoreValue, 0, 0});
        EXPECT_EQ(x->run(), R::ResultEnd);
        EXPECT_EQ(x->image.image()[2], 0x7F);
        // 0x7F as 12 bits is 0x07F, so the low half of this byte becomes 0 and the high half keeps
        // the E of 0xEF.
        EXPECT_EQ(x->image.image()[3], 0xE0);
        // Index 0 is the state byte of area 0, not data.
        EXPECT_EQ(x->image.image()[0], AreaLoaded | AreaModified);
        EXPECT_EQ(x->pages->values().top(), 0u);
    }
    {
        // A setter routine takes the value and leaves a status of 0.
        auto x = runCode({Op::OpPush, 5, Op::OpStoreValue, 0, 2});
        EXPECT_EQ(x->run(), R::ResultEnd);
        EXPECT_EQ(x->pages->values().top(), 0u);
    }
    EXPECT_EQ(runCode({Op::OpPush, 1, Op::OpStoreValue, 0, 1})->run(), R::ResultStack);
    // A store to a binding of no kind has a result of its own, while a load from the same binding
    // gives the plain stack error.
    EXPECT_EQ(runCode({Op::OpPush, 1, Op::OpStoreValue, 0, 3})->run(), R::ResultCallStack);
    EXPECT_EQ(runCode({Op::OpLoadValue, 0, 3})->run(), R::ResultStack);
    EXPECT_EQ(runCode({Op::OpLoadValue, 0, 9})->run(), R::ResultStack);
    // Bits reaching past their area are refused, not read from the neighbour.
    EXPECT_EQ(runCode({Op::OpLoadValue, 0, 5})->run(), R::ResultStack);
    {
        // An area that is not loaded cannot be read; the stack is left as it was.
        auto x = runCode({Op::OpPush, 1, Op::OpLoadValue, 0, 4});
        // Clears the state byte of area 1, the area that binding 4 reads.
        x->image.image()[5] = 0;
        EXPECT_EQ(x->run(), R::ResultStack);
        EXPECT_EQ(x->pages->values().top(), 1u);
    }
}

TEST(DescInterpreter, RunRoutineRestoresPositionAndUnwindsFailures)
{
    DescProgramBuilder builder;
    builder.push(1).op(0);
    const std::size_t good = builder.here();
    builder.op(Op::OpRet);
    // Both calls have offset 0 and go to the instruction right behind them. The chained call is
    // evaluated before the arguments of the next one (C++17), so the second here() already counts
    // the first call's 3 bytes.
    const std::size_t bad = builder.here();
    // Calls itself twice deep, then fails: the frames it left must go.
    builder.jumpTo(Op::OpCall, builder.here() + 3).jumpTo(Op::OpCall, builder.here() + 3);
    // Fails because the stack is empty: the PUSH at the start of the code is never run in this
    // test.
    builder.op(Op::OpDrop);
    Machine m(builder);
    // Not the start of either routine, so a position that was not put back would show.
    m.pages->Seek(builder.codeStart() + 2);
    EXPECT_EQ(m.pages->RunRoutine(builder.routineOffset(good)), R::ResultEnd);
    EXPECT_EQ(m.pages->Position(), builder.codeStart() + 2);
    EXPECT_EQ(m.pages->callDepth(), 0u);
    EXPECT_EQ(m.pages->RunRoutine(builder.routineOffset(bad)), R::ResultStack);
    EXPECT_EQ(m.pages->Position(), builder.codeStart() + 2);
    EXPECT_EQ(m.pages->callDepth(), 0u);
    // An offset far beyond the program is refused with an operand error and leaves no frame
    // behind.
    EXPECT_EQ(m.pages->RunRoutine(0xFFF0), R::ResultOperand);
    EXPECT_EQ(m.pages->callDepth(), 0u);
}
