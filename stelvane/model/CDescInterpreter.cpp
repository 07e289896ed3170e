/*
 * Runs description programs as a small stack machine and moves bits between its value stack and
 * the device data they are bound to. RunProgram fetches opcodes for Execute until an end byte, a
 * record byte or an error; jumps and calls move the same read position the fetch uses. LocateValue
 * resolves a binding to data bits or to a routine, which RunRoutine runs as a nested program.
 * Values lie on m_values, return positions and frame bases on a separate call stack of fixed
 * depth. LoadStlvChunk uses a second machine to split a chunk into program blocks.
 */
#include "CDescInterpreter.h"

#include <cstdio>

using namespace descprogram;

namespace {

// The reason a result code gives, for the error text.
const char *resultReason(int result)
{
    switch (result) {
    case CDescInterpreter::ResultStack:
        return "stack error, missing value, division by zero or failed value routine";
    case CDescInterpreter::ResultInvalidOpcode:
        return "invalid instruction";
    case CDescInterpreter::ResultValueRead:
        return "a bound value could not be read";
    case CDescInterpreter::ResultOperand:
        return "operand missing, or jump or return outside the program";
    case CDescInterpreter::ResultCallStack:
        return "call stack corrupt or stack out of balance";
    case CDescInterpreter::ResultNoRoom:
        return "no room on the call stack for a value routine (routines nested too deep)";
    case CDescInterpreter::ResultBudget:
        return "step budget exceeded";
    default:
        return "stopped";
    }
}

bool dataBit(const uint8_t *data, std::size_t k, bool msbFirst)
{
    // Bytes count upwards in both orders; only the numbering inside a byte changes. For k = 10 the
    // byte is data[1] and the shift is 5 with msbFirst (7 - 2), else 2.
    const unsigned bit = msbFirst ? 7 - unsigned(k % 8) : unsigned(k % 8);
    return (data[k / 8] >> bit) & 1;
}

void setDataBit(uint8_t *data, std::size_t k, bool msbFirst, bool value)
{
    const unsigned bit = msbFirst ? 7 - unsigned(k % 8) : unsigned(k % 8);
    if (value)
        data[k / 8] |= uint8_t(1u << bit);
    else
        data[k / 8] &= uint8_t(~(1u << bit));
}

// The data bit that holds value bit i.
std::size_t bitPosition(const ElementState &state, unsigned i)
{
    // With msbFirst the field's first data bit is its most significant, so the order is reversed:
    // offset 4 and count 3 put value bits 0 and 2 at data bits 6 and 4, otherwise at 4 and 6.
    return state.msbFirst ? std::size_t(state.bitOffset) + state.bitCount - 1 - i
                          : std::size_t(state.bitOffset) + i;
}

} // namespace

CDescInterpreter::CDescInterpreter() = default;

void CDescInterpreter::UseHeader(const CfgHeaderInfo &header)
{
    m_header = header;
    // ReadMemoryArea and ReadBinding refuse to work while this is false, so no binding can be
    // resolved without an accepted header record.
    m_haveHeader = SetHeaderRecord(header.recordPointer());
    m_formatVersion = header.formatVersion;
    m_globalCount = header.globalCount;
}

// The block, the read position, the budget counters and the error text are not part of the state,
// so a caller that changes those has to put them back itself.
CDescInterpreter::MachineState CDescInterpreter::SaveMachine() const
{
    MachineState state;
    state.header = m_header;
    state.haveHeader = m_haveHeader;
    state.formatVersion = m_formatVersion;
    state.globalCount = m_globalCount;
    state.values = m_values;
    state.frameBase = m_frameBase;
    state.callDepth = m_callDepth;
    state.returnPositions = m_returnPositions;
    state.savedFrameBases = m_savedFrameBases;
    state.getFlag = getFlag;
    state.serviceLevel = serviceLevel;
    state.resetOffer = resetOffer;
    return state;
}

void CDescInterpreter::RestoreMachine(const MachineState &state)
{
    m_header = state.header;
    m_haveHeader = state.haveHeader;
    m_formatVersion = state.formatVersion;
    m_globalCount = state.globalCount;
    m_values = state.values;
    m_frameBase = state.frameBase;
    m_callDepth = state.callDepth;
    m_returnPositions = state.returnPositions;
    m_savedFrameBases = state.savedFrameBases;
    getFlag = state.getFlag;
    serviceLevel = state.serviceLevel;
    resetOffer = state.resetOffer;
}

std::size_t CDescInterpreter::HeaderBase() const
{
    // Without a header record, offsets count from the start of the block, which lets code ahead of
    // the first header jump.
    return HeaderRecord().value_or(0);
}

// --- budget and errors -------------------------------------------------------

CDescInterpreter::BudgetScope::BudgetScope(CDescInterpreter &machine)
    : m_machine(machine)
{
    // Only the outermost scope resets the counters. Nested routines therefore spend the same
    // budget as the program that started them, and an endless loop through routines still comes to
    // an end.
    if (m_machine.m_scopeDepth++ == 0) {
        m_machine.m_steps = 0;
        m_machine.m_records = 0;
        m_machine.m_budgetExceeded = false;
        m_machine.m_lastError.clear();
    }
}

CDescInterpreter::BudgetScope::~BudgetScope()
{
    // The counters and the error text are left alone, so the error can still be read after the
    // run; the next outermost scope clears it.
    --m_machine.m_scopeDepth;
}

bool CDescInterpreter::CountRecord()
{
    // Once set, the flag also makes RunProgram stop with ResultBudget for as long as the same
    // outermost scope lasts.
    if (m_budgetExceeded)
        return false;
    if (++m_records > m_recordBudget) {
        m_budgetExceeded = true;
        NoteError(ResultBudget, "more records than a program can hold (endless walk)");
        return false;
    }
    return true;
}

void CDescInterpreter::NoteError(int result, const char *reason)
{
    // The first reason wins. Binary notes "division by zero" before RunProgram notes the general
    // text for the same ResultStack, and the general text is then ignored.
    if (!m_lastError.empty())
        return;
    // The conditional yields a temporary string; binding it to the const reference keeps it alive
    // to the end of the function, which the c_str() below relies on.
    const std::string &device =
        !m_deviceName.empty() ? m_deviceName : (m_block ? m_block->name() : std::string());
    char text[400];
    // A long device name cuts the message short at the buffer's end; snprintf still terminates it.
    std::snprintf(text, sizeof text, "Device %s: description program stopped at offset %zu: %s",
                  device.empty() ? "(unnamed)" : device.c_str(), Position(),
                  reason ? reason : resultReason(result));
    m_lastError = text;
}

// --- run loop ---------------------------------------------------------------

int CDescInterpreter::RunProgram()
{
    BudgetScope scope(*this);
    for (;;) {
        // A nested routine or CountRecord may have used up the budget since the last turn.
        if (m_budgetExceeded)
            return ResultBudget;
        // Peek leaves the byte unread. After ResultEnd or ResultRecord the position is still on
        // the kind byte, which LoadStlvChunk needs to find where a header starts.
        const uint8_t b = Peek(1);
        if (b == KindEnd)
            return ResultEnd;
        if (isRecordByte(b))
            return ResultRecord;
        if (b < FirstOpcode || b > LastOpcode) {
            NoteError(ResultInvalidOpcode);
            return ResultInvalidOpcode;
        }
        // Tested before the step is counted, so exactly m_stepBudget instructions can run within
        // one outermost scope and the next one is refused.
        if (m_steps >= m_stepBudget) {
            m_budgetExceeded = true;
            NoteError(ResultBudget, "more instructions than the step budget allows (endless loop)");
            return ResultBudget;
        }
        ++m_steps;
        // The opcode is consumed first, so Execute reads operands from the current position, and
        // an offset in an error text lies behind the opcode rather than on it.
        Skip(1);
        const int result = Execute(b);
        // From Execute, ResultEnd means "go on with the next instruction"; RunProgram itself
        // returns it only for an end byte.
        if (result != ResultEnd) {
            // ResultNoCaller is the ordinary end of a value routine and is passed on without an
            // error text.
            if (result == ResultStack && (m_values.error() & CValueStack::ErrorAccess))
                NoteError(result, "value stack overflow or underflow");
            else if (result != ResultNoCaller)
                NoteError(result);
            return result;
        }
    }
}

void CDescInterpreter::ResetMachine(uint32_t globals)
{
    // Setting the depth to 0 is enough: old entries stay in the arrays, but PopCall can no longer
    // reach them. Header, read position and budget are not touched.
    m_callDepth = 0;
    m_frameBase = 0;
    m_values.Reset(globals);
}

bool CDescInterpreter::PushCall(std::size_t position)
{
    // Refused before anything changes, so a failed push needs no undoing.
    if (m_callDepth >= CallStackDepth)
        return false;
    // A position of 0 stands for the current one. RunRoutine passes 1 as a marker, which Return
    // takes to mean that there is no caller.
    m_returnPositions[m_callDepth] = position ? position : Position();
    m_savedFrameBases[m_callDepth] = m_frameBase;
    ++m_callDepth;
    // Locals count down from the frame base, so right after a call the last pushed value is local
    // 1: with top 5 the base is 6 and local 1 is slot 5.
    m_frameBase = int(m_values.top()) + 1;
    return true;
}

std::size_t CDescInterpreter::PopCall()
{
    // An empty call stack gives 0, which Return handles like the marker 1.
    if (m_callDepth == 0)
        return 0;
    --m_callDepth;
    m_frameBase = m_savedFrameBases[m_callDepth];
    return m_returnPositions[m_callDepth];
}

int CDescInterpreter::JumpRelative(bool condition, bool call)
{
    uint16_t raw = 0;
    // The operand is read even when the jump is not taken; otherwise the run would go on inside
    // it.
    if (!ReadU16(raw))
        return ResultOperand;
    if (!condition)
        return ResultEnd;
    const std::size_t after = Position();
    const std::size_t header = HeaderBase();
    // Before version 3 offsets count from the operand's end and the header
    // pointer is added on top; from version 3 they count from the operand's end
    // as seen from the header pointer, so the header pointer cancels out.
    const long base = m_formatVersion < 3 ? long(after) : long(after) - long(header);
    // The operand is signed. With the header at 100, the operand's end at 150 and raw 0xFFF6
    // (-10), version 2 gets target 140 and destination 240, while version 3 gets base 50, target
    // 40 and destination 140.
    const long target = base + int16_t(raw);
    if (target < 0 || target > 0xFFFF)
        return ResultOperand;
    // The frame is pushed before the destination is tested, so a refused call can leave it on the
    // call stack; for value routines the unwinding in RunRoutine removes it.
    if (call && !PushCall(after)) {
        NoteError(ResultStack, "call stack full (more than 32 nested calls)");
        return ResultStack;
    }
    const std::size_t destination = header + std::size_t(target);
    if (destination >= BlockSize())
        return ResultOperand;
    Seek(destination);
    return ResultEnd;
}

int CDescInterpreter::Return()
{
    if (m_callDepth > CallStackDepth)
        return ResultCallStack;
    const std::size_t position = PopCall();
    // No real return position is this small: a call is an opcode and a two-byte operand, so the
    // position behind it is at least 3.
    if (position <= 1)
        return ResultNoCaller;
    return Seek(position) ? ResultEnd : ResultOperand;
}

int CDescInterpreter::RunRoutine(uint16_t offset)
{
    BudgetScope scope(*this);
    const unsigned depthBefore = m_callDepth;
    // Two frames are pushed. The lower holds the position to come back to, the upper the marker 1.
    // The routine's last return pops the marker and ends the nested RunProgram with
    // ResultNoCaller, while the lower frame is still there.
    if (!PushCall(Position()))
        return ResultNoRoom;
    if (!PushCall(1)) {
        // Takes off the first frame again, which also restores the caller's frame base.
        PopCall();
        return ResultNoRoom;
    }
    // An older access error would otherwise be blamed on this routine, because RunProgram and
    // OpPush look at the error bits.
    m_values.ClearError();
    int result;
    // A routine's offset counts from the header base in every format version, unlike a jump
    // operand.
    const std::size_t start = HeaderBase() + offset;
    if (start >= BlockSize()) {
        result = ResultOperand;
        NoteError(result, "value routine outside the program");
    } else {
        Seek(start);
        result = RunProgram();
    }
    // Unwind to the outer frame whatever the routine left on the call stack, so
    // a failing routine cannot leak frames into the caller's run.
    if (m_callDepth <= depthBefore)
        return ResultCallStack;
    // Leaves just the lower frame. Each PopCall restores a saved frame base, and the last one also
    // gives the position where the caller's program goes on.
    while (m_callDepth > depthBefore + 1)
        PopCall();
    Seek(PopCall());
    // Running into an end byte also counts as success. A record byte gives ResultRecord, which
    // LoadValue and StoreValue treat as a failure.
    return result == ResultNoCaller ? ResultEnd : result;
}

// --- instructions -------------------------------------------------------------

int CDescInterpreter::Execute(uint8_t op)
{
    uint8_t n8 = 0;
    uint16_t n16 = 0;
    switch (op) {
    case OpRet:
        return Return();
    case OpJmpIfSetting:
        return JumpRelative(getFlag == 0, false);
    case OpJmpIfGetting:
        return JumpRelative(getFlag == 1, false);
    case OpJmpIfZero:
    case OpJmpIfNonzero: {
        uint32_t wasTop = 0;
        if (!m_values.Pop(1, &wasTop))
            return ResultStack;
        // The popped value is read through its old index, so nothing may be pushed between the pop
        // and this line.
        const bool zero = *m_values.Slot(wasTop) == 0;
        return JumpRelative(op == OpJmpIfZero ? zero : !zero, false);
    }
    case OpJmp:
        return JumpRelative(true, false);
    case OpCall:
        return JumpRelative(true, true);
    case OpStoreGlobal: {
        if (!ReadByte(n8))
            return ResultOperand;
        uint32_t wasTop = 0;
        if (!m_values.Pop(1, &wasTop))
            return ResultStack;
        // Globals are addressed by absolute slot number, not from the frame base, so an operand
        // means the same slot at any call depth.
        uint64_t *slot = m_values.Slot(n8);
        if (!slot)
            return ResultStack;
        *slot = *m_values.Slot(wasTop);
        return ResultEnd;
    }
    case OpStoreValue:
        if (!ReadU16(n16))
            return ResultOperand;
        return StoreValue(n16);
    case OpStoreLocal:
        if (!ReadByte(n8))
            return ResultOperand;
        return StoreLocal(n8);
    case OpLoadGlobal: {
        if (!ReadByte(n8))
            return ResultOperand;
        const uint64_t *slot = m_values.Slot(n8);
        if (!slot)
            return ResultStack;
        const uint64_t value = *slot;
        const uint32_t pushed = m_values.Push(1);
        if (!pushed)
            return ResultStack;
        *m_values.Slot(pushed) = value;
        return ResultEnd;
    }
    case OpLoadValue:
        if (!ReadU16(n16))
            return ResultOperand;
        return LoadValue(n16);
    case OpLoadLocal:
        if (!ReadByte(n8))
            return ResultOperand;
        return LoadLocal(n8);
    case OpEnter: {
        if (!ReadByte(n8))
            return ResultOperand;
        // Reserves n8 slots and puts the frame base above them. With top 5 and n8 = 2 the top
        // becomes 7 and the base 8: locals 1 and 2 are the new slots 7 and 6, and the value that
        // was on top, slot 5, is now local 3.
        const bool ok = m_values.Push(n8) != 0;
        m_frameBase = int(m_values.top()) + 1;
        return ok ? ResultEnd : ResultStack;
    }
    case OpReturnValue:
    case OpReturnDrop: {
        if (!ReadByte(n8))
            return ResultOperand;
        uint32_t wasTop = 0;
        // Drops n8 slots; OpReturnValue then copies the former top over the slot that is now on
        // top. With n8 = 3, the values a, b, c, d become just d.
        if (!m_values.Pop(n8, &wasTop))
            return ResultStack;
        if (op == OpReturnValue) {
            const uint64_t *from = m_values.Slot(wasTop);
            uint64_t *to = m_values.TopSlot();
            if (!from || !to)
                return ResultStack;
            *to = *from;
        }
        return Return();
    }
    case OpDrop:
        return m_values.Pop(1) ? ResultEnd : ResultStack;
    case OpPush: {
        uint32_t value = 0;
        if (!ReadVarInt(value))
            return ResultOperand;
        const uint32_t pushed = m_values.Push(1);
        if (!pushed)
            return ResultStack;
        *m_values.Slot(pushed) = value;
        return m_values.error() ? ResultStack : ResultEnd;
    }
    case OpLnot:
    case OpNot:
        return Unary(op);
    case OpPushServiceLevel: {
        const uint32_t pushed = m_values.Push(1);
        if (!pushed)
            return ResultStack;
        *m_values.Slot(pushed) = serviceLevel;
        return ResultEnd;
    }
    case OpPopServiceLevel: {
        uint32_t wasTop = 0;
        if (!m_values.Pop(1, &wasTop))
            return ResultStack;
        // Only the low byte is kept: 0x102 becomes 2.
        serviceLevel = uint8_t(*m_values.Slot(wasTop));
        return ResultEnd;
    }
    case OpTestServiceEntries: {
        if (!ReadByte(n8))
            return ResultOperand;
        // The level starts again from 0 and the last entry with a nonzero level decides. The loop
        // goes on after a match, because the position has to end up behind all n8 entries before
        // the next opcode is fetched.
        serviceLevel = 0;
        for (unsigned i = 0; i < n8; ++i) {
            uint8_t entry[ServiceModeSettings::EntryBytes];
            if (!ReadBytes(sizeof entry, entry))
                return ResultOperand;
            if (const uint8_t level = m_serviceKey.TestEntry(entry))
                serviceLevel = level;
        }
        return ResultEnd;
    }
    case OpSetResetOffer:
        if (!ReadU16(n16))
            return ResultOperand;
        // Any operand other than 0 or 1 stops the program and leaves resetOffer as it was.
        if (n16 > 1)
            return ResultInvalidOpcode;
        resetOffer = n16;
        return ResultEnd;
    default:
        break;
    }
    // The short forms carry the local's number in the opcode: OpStoreLocal1 + 7 does the same as
    // OpStoreLocal with operand 8, but takes no operand byte.
    if (op >= OpStoreLocal1 && op < OpStoreLocal1 + 8)
        return StoreLocal(op - OpStoreLocal1 + 1u);
    if (op >= OpLoadLocal1 && op < OpLoadLocal1 + 8)
        return LoadLocal(op - OpLoadLocal1 + 1u);
    if (op >= OpBit && op <= OpLor)
        return Binary(op);
    return ResultInvalidOpcode;
}

int CDescInterpreter::Unary(uint8_t op)
{
    // Works in place, so the stack depth does not change. The bitwise form flips all 64 bits, so a
    // value loaded from a 32-bit binding gets its upper half set.
    uint64_t *value = m_values.TopSlot();
    if (!value || m_values.top() == 0)
        return ResultStack;
    *value = op == OpLnot ? (*value == 0 ? True : 0) : ~*value;
    return ResultEnd;
}

int CDescInterpreter::Binary(uint8_t op)
{
    uint32_t wasTop = 0;
    if (!m_values.Pop(1, &wasTop))
        return ResultStack;
    // The right operand was pushed last. The left one keeps its slot, which receives the result:
    // pushing 10, then 3, then OpSub leaves 7.
    const uint64_t right = *m_values.Slot(wasTop);
    uint64_t *slot = m_values.TopSlot();
    if (!slot)
        return ResultStack;
    const uint64_t left = *slot;
    const auto truth = [](bool b) { return b ? True : uint64_t(0); };
    // Counts above 63 shift everything out (C++ leaves them undefined).
    const bool countTooBig = right > 63;
    uint64_t result = 0;
    switch (op) {
    case OpBit:
        result = countTooBig ? 0 : (left >> right) & 1;
        break;
    case OpMul:
        result = left * right;
        break;
    case OpDiv:
    case OpMod:
        // Tested before the division, which C++ leaves undefined for a zero divisor. The reason is
        // noted here because ResultStack alone has only a general text.
        if (right == 0) {
            NoteError(ResultStack, "division by zero");
            return ResultStack;
        }
        result = op == OpDiv ? left / right : left % right;
        break;
    case OpAdd:
        result = left + right;
        break;
    case OpSub:
        // Arithmetic is unsigned and wraps at 64 bits: 3 - 10 gives 2^64 - 7, which the
        // comparisons then see as a very large number.
        result = left - right;
        break;
    case OpShl:
        result = countTooBig ? 0 : left << right;
        break;
    case OpShr:
        result = countTooBig ? 0 : left >> right;
        break;
    case OpLe:
        result = truth(left <= right);
        break;
    case OpGe:
        result = truth(left >= right);
        break;
    case OpLt:
        result = truth(left < right);
        break;
    case OpGt:
        result = truth(left > right);
        break;
    case OpEq:
        result = truth(left == right);
        break;
    case OpNe:
        result = truth(left != right);
        break;
    case OpAnd:
        result = left & right;
        break;
    case OpXor:
        result = left ^ right;
        break;
    case OpOr:
        result = left | right;
        break;
    case OpLand:
        // Both sides were computed before this instruction, so nothing is short-circuited; a
        // program that must skip the right side has to jump around it.
        result = truth(left != 0 && right != 0);
        break;
    case OpLor:
        result = truth(left != 0 || right != 0);
        break;
    default:
        return ResultInvalidOpcode;
    }
    *slot = result;
    return ResultEnd;
}

int CDescInterpreter::StoreLocal(unsigned n)
{
    uint32_t wasTop = 0;
    if (!m_values.Pop(1, &wasTop))
        return ResultStack;
    const uint64_t value = *m_values.Slot(wasTop);
    // Base 8 and n = 2 give slot 6. The subtraction is signed, so an n beyond the base turns
    // negative instead of wrapping to a large index.
    uint64_t *slot = m_values.Slot(long(m_frameBase) - long(n));
    if (!slot)
        return ResultStack;
    *slot = value;
    return ResultEnd;
}

int CDescInterpreter::LoadLocal(unsigned n)
{
    const uint64_t *slot = m_values.Slot(long(m_frameBase) - long(n));
    if (!slot)
        return ResultStack;
    // Copied before the push, so the result does not depend on the source pointer staying usable
    // across it.
    const uint64_t value = *slot;
    const uint32_t pushed = m_values.Push(1);
    if (!pushed)
        return ResultStack;
    *m_values.Slot(pushed) = value;
    return ResultEnd;
}

int CDescInterpreter::StoreValue(uint16_t binding)
{
    ElementState state;
    if (!LocateValue(binding, state))
        return ResultCallStack;
    switch (state.kind) {
    case BindArea: {
        // The value is taken before the pop and narrowed to 32 bits, the widest a binding can
        // hold.
        state.value = m_values.Top32();
        if (!m_values.Pop(1))
            return ResultStack;
        return WriteValue(state, binding) ? ResultEnd : ResultStack;
    }
    case BindRoutine: {
        // The zero goes on top of the value to be stored and serves as the routine's status slot.
        const uint32_t pushed = m_values.Push(1);
        if (!pushed)
            return ResultStack;
        *m_values.Slot(pushed) = 0;
        // The routine may load or store other values, each of which sets the flag for its own run;
        // restoring it keeps the outer program's OpJmpIfSetting and OpJmpIfGetting correct.
        const uint8_t savedFlag = getFlag;
        getFlag = 0;
        const int result = RunRoutine(state.bitOffset);
        getFlag = savedFlag;
        if (result != ResultEnd)
            return ResultStack;
        // A routine that dropped both slots leaves its status two above the new top. With the
        // value in slot 5 and the status in slot 6, the top ends at 4 and slot 4 + 2 is read. A
        // nonzero status makes the store fail.
        const uint64_t *status = m_values.Slot(long(m_values.top()) + 2);
        return status && *status == 0 ? ResultEnd : ResultStack;
    }
    default: // identification data is read-only
        return ResultStack;
    }
}

int CDescInterpreter::LoadValue(uint16_t binding)
{
    const uint32_t top = m_values.top();
    // Failure gives back whatever was pushed since entry. The top is only ever lowered here, so
    // values a routine popped below it are not brought back.
    const auto fail = [&](int result) {
        if (m_values.top() > top)
            m_values.RestoreTop(top);
        return result;
    };
    ElementState state;
    if (!LocateValue(binding, state))
        return fail(ResultStack);
    if (state.kind == BindArea || state.kind == BindIdentification) {
        if (!ReadValue(state, binding))
            return fail(ResultValueRead);
        const uint32_t pushed = m_values.Push(1);
        if (!pushed)
            return fail(ResultNoRoom);
        *m_values.Slot(pushed) = state.value;
        if (m_values.error())
            return fail(ResultStack);
    } else {
        // The lower slot receives the result. With top t the two slots raise it to t + 2; a
        // routine that enters with 2 locals reaches t + 4, and OpReturnValue with 3 drops to t + 1
        // and leaves the result there.
        const uint32_t pushed = m_values.Push(2);
        if (!pushed)
            return fail(ResultStack);
        *m_values.Slot(pushed) = 0;
        *m_values.Slot(pushed + 1) = 0;
        const uint8_t savedFlag = getFlag;
        getFlag = 1;
        const int result = RunRoutine(state.bitOffset);
        getFlag = savedFlag;
        if (result != ResultEnd)
            return fail(result);
    }
    // A load must leave exactly one more value than before; a routine that returned with the wrong
    // drop count is caught here.
    return m_values.top() == top + 1 ? ResultEnd : fail(ResultCallStack);
}

// --- bound values -----------------------------------------------------------

bool CDescInterpreter::ReadMemoryArea(unsigned index, MemoryArea &area) const
{
    if (!m_haveHeader || index >= m_header.areaCount)
        return false;
    const std::size_t at = m_header.areaTable + TableEntryBytes * index;
    const uint8_t *p = PointerAt(at);
    // Testing the entry's last byte as well keeps a table that is cut off at the block's end from
    // being read past it.
    if (!p || !PointerAt(at + TableEntryBytes - 1))
        return false;
    // The table's words are big-endian: bytes 0x01 0x20 give 0x0120, which is 288.
    area = {p[0], p[1], uint16_t(p[2] << 8 | p[3]), uint16_t(p[4] << 8 | p[5])};
    return true;
}

bool CDescInterpreter::ReadBinding(unsigned index, ValueBinding &binding) const
{
    if (!m_haveHeader || index >= m_header.bindingCount)
        return false;
    const std::size_t at = m_header.bindingTable + TableEntryBytes * index;
    const uint8_t *p = PointerAt(at);
    if (!p || !PointerAt(at + TableEntryBytes - 1))
        return false;
    binding = {p[0], p[1], uint16_t(p[2] << 8 | p[3]), uint16_t(p[4] << 8 | p[5])};
    return true;
}

bool CDescInterpreter::LocateValue(uint16_t index, ElementState &state)
{
    ValueBinding binding;
    if (!ReadBinding(index, binding))
        return false;
    state.msbFirst = binding.msbFirst() ? 1 : 0;
    state.kind = binding.kind();
    // Cleared before the binding is resolved, so a routine binding leaves data null and ReadValue
    // and WriteValue refuse it.
    state.data = nullptr;
    state.dataLength = 0;
    state.bitOffset = 0;
    state.bitCount = 0;
    CfgDataSource::Span span;
    switch (binding.kind()) {
    case BindArea: {
        MemoryArea area;
        if (!m_source || !ReadMemoryArea(binding.area, area))
            return false;
        span = m_source->LoadArea(binding.area, area);
        // The span starts with a status byte, and an area counts only once its AreaLoaded bit is
        // set. Identification data needs just the pointer.
        if (!span.status || !(*span.status & AreaLoaded))
            return false;
        break;
    }
    case BindIdentification:
        if (!m_source)
            return false;
        span = m_source->Identification();
        if (!span.status)
            return false;
        break;
    case BindRoutine:
        // For a routine this field carries the code offset that LoadValue and StoreValue hand to
        // RunRoutine, not a bit position.
        state.bitOffset = binding.offset;
        return true;
    default:
        return false;
    }
    // The bits must lie inside the data and fit a 32-bit value; a crafted
    // binding could otherwise reach past the area into its neighbours or past
    // the image.
    if (binding.bits > MaxBindingBits ||
        (std::size_t(binding.offset) + binding.bits + 7) / 8 > span.length)
        return false;
    // The test above rounds up to whole bytes: offset 12 with 6 bits needs (12 + 6 + 7) / 8 = 3,
    // so a span of length 2 was refused.
    state.data = span.status;
    state.dataLength = span.length;
    state.bitOffset = binding.offset;
    state.bitCount = binding.bits;
    return true;
}

bool CDescInterpreter::ReadValue(ElementState &state, uint16_t binding)
{
    state.value = 0;
    if (!LocateValue(binding, state) || !state.data)
        return false;
    // Bit offsets count from the byte behind the status byte.
    const uint8_t *data = state.data + 1;
    uint32_t value = 0;
    // For a first byte 0xB4 (10110100), offset 0 and count 3, msbFirst reads 101 and gives 5; the
    // other order takes the low three bits, 100, and gives 4. A count of 0 gives 0.
    for (unsigned i = 0; i < state.bitCount; ++i)
        if (dataBit(data, bitPosition(state, i), state.msbFirst))
            value |= uint32_t(1) << i;
    state.value = value;
    return true;
}

bool CDescInterpreter::WriteValue(ElementState &state, uint16_t binding)
{
    const uint32_t value = state.value;
    if (!LocateValue(binding, state) || !state.data)
        return false;
    uint8_t *data = state.data + 1;
    bool changed = false;
    // Only bitCount bits are stored and higher ones are dropped: 9 written to a 3-bit field
    // becomes 1. Neighbouring bits in the same bytes stay as they are.
    for (unsigned i = 0; i < state.bitCount; ++i) {
        const std::size_t k = bitPosition(state, i);
        const bool bit = (value >> i) & 1;
        if (dataBit(data, k, state.msbFirst) != bit) {
            setDataBit(data, k, state.msbFirst, bit);
            changed = true;
        }
    }
    // Storing the value that is already there does not mark the area as modified.
    if (changed)
        *state.data |= AreaModified;
    return true;
}

void CDescInterpreter::SetServiceKey(const std::string &selector, const std::string &password)
{
    m_serviceKey.BuildKey(selector, password);
    m_serviceSelector = selector;
    // The key has to be built first. The result replaces any level a program has set with
    // OpPopServiceLevel or OpTestServiceEntries.
    serviceLevel = m_serviceKey.TestBuiltInEntries();
}

// --- "STLV" chunks -------------------------------------------------------------

CCfgBlock *CDescInterpreter::LoadStlvChunk(CCfgBlockList &list, uint32_t tag, uint16_t version,
                                           const uint8_t *body, std::size_t size,
                                           const std::string &name, const FileFacts &facts)
{
    std::string chunkName;
    std::size_t start = 0;
    // A version 2 body begins with a little-endian length and a name: 03 00 41 42 43 gives "ABC",
    // and the programs start at byte 5. In version 1 they start at byte 0.
    if (version == 2) {
        if (size < 2)
            return nullptr;
        const std::size_t length = std::size_t(body[0]) | std::size_t(body[1]) << 8;
        if (length > size - 2)
            return nullptr;
        chunkName.assign(reinterpret_cast<const char *>(body) + 2, length);
        start = 2 + length;
    } else if (version != 1) {
        return nullptr;
    }
    CCfgBlock programs;
    programs.SetData(body + start, size - start);

    // Code before a header runs while the header is looked for; it runs on a
    // machine of its own so the loading model's state stays as it was.
    CDescInterpreter machine;
    machine.SetBlock(&programs);
    // Held around the whole loop, so all programs of the chunk share one budget instead of each
    // RunProgram call starting afresh.
    BudgetScope scope(machine);
    CCfgBlock *first = nullptr;
    for (unsigned n = 0;; ++n) {
        // The normal way out when no further header follows. Programs found so far stay in the
        // list, and the first of them is still returned.
        if (machine.RunProgram() != ResultRecord || machine.Peek() != KindHeader)
            break;
        const std::size_t kindPosition = machine.Position();
        if (kindPosition == 0 && programs.size() < MinHeaderBlockBytes)
            break;
        CfgHeaderInfo header;
        // A program whose stated end lies beyond the chunk is not added, and the search stops
        // there.
        if (!machine.ReadHeader(header) || header.end() > programs.size())
            break;
        std::string programName;
        // The caller's name goes before the chunk's own, and both apply to the first program only.
        // Later ones get a generated name, since list.Find would take a repeated name for a
        // program already listed.
        if (n == 0 && !name.empty())
            programName = name;
        else if (n == 0 && !chunkName.empty())
            programName = chunkName;
        else
            programName =
                descriptionName(header.configId, facts.length, facts.checksum, facts.time);
        // A program keeps its bytes from its kind byte on; a version-2 program
        // also keeps the preamble its header stands behind.
        std::size_t from = kindPosition;
        if (header.formatVersion == 2) {
            const std::size_t preamble = Version2LengthFieldOffset - 1;
            // Without this test the unsigned subtraction below would wrap when the header stands
            // too close to the start.
            if (kindPosition < preamble)
                break;
            from = kindPosition - preamble;
        }
        // A name already in the list keeps its block and bytes, so loading the same chunk again
        // adds nothing; the block found can still be the one returned.
        CCfgBlock *block = list.Find(programName);
        if (!block) {
            block = list.Add(header.configId, programName, tag, version);
            block->SetData(programs.data().data() + from, header.end() - from);
            block->AppendByte(KindEndMarker);
        }
        if (!first)
            first = block;
        // Goes on behind this program; any code there runs until the next record byte.
        machine.Seek(header.end());
    }
    return first;
}
