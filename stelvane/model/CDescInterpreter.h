#pragma once

// The description interpreter: a stack machine over 64-bit values that runs
// the byte code of a description program from the reader's position until it
// meets a record, the end of the program or an error. It also locates, reads
// and writes bound values and keeps the service level the programs read.
//
// Every run is bounded: one model operation (the outermost run, routine or
// walk) may execute descprogram::MaxSteps instructions and read
// descprogram::MaxWalkRecords records; beyond that it stops with
// ResultBudget and an error text that names the device. The value stack has
// 64 slots, the call stack 32 entries, texts are at most
// descprogram::MaxStringBytes long, and every read of program bytes is
// checked against the block's end.

#include "CCfgBlockList.h"
#include "CCfgReader.h"
#include "CServiceKey.h"
#include "CValueStack.h"
#include "CfgDataSource.h"
#include "ElementState.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class CDescInterpreter : public CCfgReader
{
public:
    enum Result : int {
        ResultEnd = 0,           // end of the program; a routine returned normally
        ResultNoCaller = 1,      // a return found no caller
        ResultRecord = 2,        // stopped at a record (not consumed)
        ResultStack = 3,         // stack error, missing value, division by zero, routine failed
        ResultInvalidOpcode = 4, // invalid opcode or operand of SET_RESET_OFFER
        ResultValueRead = 5,     // a bound value could not be read
        ResultOperand = 6,       // operand unreadable, jump or return outside the program
        ResultCallStack = 7,     // call stack corrupt or stack out of balance
        ResultNoRoom = 8,        // no room for a routine's frames
        ResultBudget = 9,        // the step or record budget of the operation ran out
    };

    enum Opcode : uint8_t {
        OpRet = 22,
        OpJmpIfSetting,
        OpJmpIfGetting,
        OpJmpIfZero,
        OpJmpIfNonzero,
        OpJmp,
        OpCall,
        OpStoreGlobal,
        OpStoreValue,
        OpStoreLocal,
        OpStoreLocal1, // to 39: STORE_LOCAL 1 to 8
        OpLoadGlobal = 40,
        OpLoadValue,
        OpLoadLocal,
        OpLoadLocal1, // to 50: LOAD_LOCAL 1 to 8
        OpEnter = 51,
        OpReturnValue,
        OpReturnDrop,
        OpDrop,
        OpPush,
        OpBit,
        OpLnot,
        OpNot,
        OpMul,
        OpDiv,
        OpMod,
        OpAdd,
        OpSub,
        OpShl,
        OpShr,
        OpLe,
        OpGe,
        OpLt,
        OpGt,
        OpEq,
        OpNe,
        OpAnd,
        OpXor,
        OpOr,
        OpLand,
        OpLor,
        OpPushServiceLevel,
        OpPopServiceLevel,
        OpTestServiceEntries,
        OpSetResetOffer,
    };

    static constexpr unsigned CallStackDepth = 32;
    static constexpr uint64_t True = ~uint64_t(0);

    CDescInterpreter();

    // Where bound values live; none makes every area and identification
    // binding fail to locate.
    void SetDataSource(CfgDataSource *source) { m_source = source; }
    // The device the program describes, named in error texts.
    void SetDeviceName(std::string name) { m_deviceName = std::move(name); }
    const std::string &deviceName() const { return m_deviceName; }

    // Makes the header the current program's: its record pointer becomes the
    // base of relative offsets, its version and globals count rule the machine.
    void UseHeader(const CfgHeaderInfo &header);
    bool hasHeader() const { return m_haveHeader; }
    const CfgHeaderInfo &header() const { return m_header; }

    int RunProgram();
    void ResetMachine(uint32_t globals);
    int RunRoutine(uint16_t offset);
    bool PushCall(std::size_t position = 0);
    std::size_t PopCall();
    int JumpRelative(bool condition, bool call);

    // Bound values (bits of an area or of the identification data, or a routine).
    bool LocateValue(uint16_t binding, ElementState &state);
    bool ReadValue(ElementState &state, uint16_t binding);
    bool WriteValue(ElementState &state, uint16_t binding);
    bool ReadMemoryArea(unsigned index, descprogram::MemoryArea &area) const;
    bool ReadBinding(unsigned index, descprogram::ValueBinding &binding) const;

    // The machine as a walk over other programs must leave it: the current
    // header, the globals and stacks, and the flags.
    struct MachineState
    {
        CfgHeaderInfo header;
        bool haveHeader = false;
        uint16_t formatVersion = 3;
        uint16_t globalCount = 0;
        CValueStack values;
        int frameBase = 0;
        unsigned callDepth = 0;
        std::array<std::size_t, CallStackDepth> returnPositions{};
        std::array<int, CallStackDepth> savedFrameBases{};
        uint8_t getFlag = 0;
        uint8_t serviceLevel = 0;
        uint16_t resetOffer = 1;
    };
    MachineState SaveMachine() const;
    void RestoreMachine(const MachineState &state);

    // Applies a service selector and password: the built-in entries decide the
    // level, 0 when none passes.
    void SetServiceKey(const std::string &selector, const std::string &password);
    CServiceKey &serviceKey() { return m_serviceKey; }
    const std::string &serviceSelector() const { return m_serviceSelector; }

    CValueStack &values() { return m_values; }
    int frameBase() const { return m_frameBase; }
    void SetFrameBase(int base) { m_frameBase = base; }
    unsigned callDepth() const { return m_callDepth; }
    void SetCallDepth(unsigned depth) { m_callDepth = depth <= CallStackDepth ? depth : 0; }
    uint8_t getFlag = 0;
    uint8_t serviceLevel = 0;
    uint16_t resetOffer = 1;
    uint16_t formatVersion() const { return m_formatVersion; }
    uint16_t globalCount() const { return m_globalCount; }

    // One model operation's budget. The outermost scope starts a fresh budget
    // and clears the last error; nested scopes share it.
    class BudgetScope
    {
    public:
        explicit BudgetScope(CDescInterpreter &machine);
        ~BudgetScope();
        BudgetScope(const BudgetScope &) = delete;
        BudgetScope &operator=(const BudgetScope &) = delete;

    private:
        CDescInterpreter &m_machine;
    };
    bool budgetExceeded() const { return m_budgetExceeded; }
    // Instructions one operation may run (descprogram::MaxSteps unless set).
    void SetStepBudget(uint64_t steps) { m_stepBudget = steps; }
    uint64_t stepBudget() const { return m_stepBudget; }
    // Records one operation may read (descprogram::MaxWalkRecords unless set).
    void SetRecordBudget(uint64_t records) { m_recordBudget = records; }
    uint64_t stepsUsed() const { return m_steps; }
    // Counts one record read by a walk; false (and the budget error) beyond the bound.
    bool CountRecord();
    // The first error of the current operation, naming the device; empty when none.
    const std::string &lastError() const { return m_lastError; }
    void NoteError(int result, const char *reason = nullptr);

    // Loads the programs of an "STLV" chunk body into the list. The first
    // program takes `name` when not empty, else the chunk's name when it has
    // one; the others take the description name made from their configuration
    // id and the file facts. Gives the first block found or added (none when
    // the chunk holds no program).
    struct FileFacts
    {
        uint32_t length = 0;
        uint32_t checksum = 0;
        uint32_t time = 0;
    };
    static CCfgBlock *LoadStlvChunk(CCfgBlockList &list, uint32_t tag, uint16_t version,
                                    const uint8_t *body, std::size_t size, const std::string &name,
                                    const FileFacts &facts);

private:
    int Execute(uint8_t opcode);
    int Return();
    int Binary(uint8_t opcode);
    int Unary(uint8_t opcode);
    int StoreLocal(unsigned n);
    int LoadLocal(unsigned n);
    int StoreValue(uint16_t binding);
    int LoadValue(uint16_t binding);
    std::size_t HeaderBase() const;

    CfgDataSource *m_source = nullptr;
    CfgHeaderInfo m_header;
    bool m_haveHeader = false;
    uint16_t m_formatVersion = 3;
    uint16_t m_globalCount = 0;

    CValueStack m_values;
    int m_frameBase = 0;
    unsigned m_callDepth = 0;
    std::array<std::size_t, CallStackDepth> m_returnPositions{};
    std::array<int, CallStackDepth> m_savedFrameBases{};

    CServiceKey m_serviceKey;
    std::string m_serviceSelector;

    std::string m_deviceName;
    unsigned m_scopeDepth = 0;
    uint64_t m_stepBudget = descprogram::MaxSteps;
    uint64_t m_recordBudget = descprogram::MaxWalkRecords;
    uint64_t m_steps = 0;
    uint64_t m_records = 0;
    bool m_budgetExceeded = false;
    std::string m_lastError;
};
