#pragma once

// The byte layout of a description program: record kinds, the header fields,
// the memory-area and binding tables, and the limits the reader and the
// interpreter keep so that no program, however crafted, can run away.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace descprogram {

// Record kinds. Code (opcodes 22 to 80) and records share one byte stream.
enum RecordKind : uint8_t {
    KindEnd = 0,
    KindHeader = 1,
    KindPage = 4,
    KindSection = 5,
    KindNumber = 7,
    KindHexNumber = 8,
    KindScaledNumber = 9,
    KindVersion = 10,
    KindHexVersion = 11,
    KindRadioList = 12,
    KindRadioRow = 13,
    KindSelect = 14,
    KindCheckbox = 15,
    KindGroup = 16,
    KindBreakGroup = 17,
    KindGroupEnd = 18,
    KindReadOnlyPage = 19,
    KindSummaryPage = 20,
    KindEndMarker = 21,
};

constexpr uint8_t FirstOpcode = 22;
constexpr uint8_t LastOpcode = 80;

// True for the bytes that start a record (and stop a run of code).
constexpr bool isRecordByte(uint8_t b)
{
    return b == KindHeader || (b >= KindPage && b <= KindEndMarker);
}

// Offsets inside the header record, counted from its kind byte.
constexpr std::size_t HeaderLengthOffset = 1;
constexpr std::size_t HeaderAreaTableBase = 13;
constexpr std::size_t HeaderBindingTableBase = 17;
constexpr std::size_t HeaderCodeBase = 23;
// A block whose start is tested for a header must hold at least this many bytes.
constexpr std::size_t MinHeaderBlockBytes = 41;
// Version 2 programs were only ever built with their header's length field at
// this offset (behind a fixed 162-byte preamble).
constexpr std::size_t Version2LengthFieldOffset = 163;

constexpr std::size_t TableEntryBytes = 6;

// Binding kinds (flags bits 0-1) and the bit-order flag (bit 7).
enum BindingKind : uint8_t {
    BindArea = 0,
    BindIdentification = 1,
    BindRoutine = 2,
    BindNone = 3,
};
constexpr uint8_t BindingKindMask = 0x03;
constexpr uint8_t BindingMsbFirst = 0x80;
constexpr unsigned MaxBindingBits = 32;

// Status byte of a memory area in the configuration image.
constexpr uint8_t AreaLoaded = 0x01;
constexpr uint8_t AreaModified = 0x02;

// --- Limits. A program is at most 64 KiB (its length field is 16 bits), so
// every legitimate program fits well inside these; a crafted one meets them
// and stops with a clear error instead of hanging the model lock.
// Instructions one model operation (a page build, a walk, a routine) may run.
constexpr uint64_t MaxSteps = 1'000'000;
// Records one model operation may read (walks that jump back over records).
constexpr uint64_t MaxWalkRecords = 16'384;
// Longest text a program may hold (titles, labels, units).
constexpr std::size_t MaxStringBytes = 4096;

// A memory-area entry of the header's table.
struct MemoryArea
{
    uint8_t id = 0;
    uint8_t flags = 0;
    uint16_t offset = 0;
    uint16_t length = 0;
};

// A binding entry of the header's table.
struct ValueBinding
{
    uint8_t area = 0;
    uint8_t flags = 0;
    uint16_t offset = 0;
    uint16_t bits = 0;

    uint8_t kind() const { return flags & BindingKindMask; }
    bool msbFirst() const { return (flags & BindingMsbFirst) != 0; }
};

// The built-in default program (163 bytes), used while no description of a
// device is loaded: a "Summary" page of the identification data.
const std::vector<uint8_t> &defaultProgram();
extern const char *const DefaultProgramName;

// The description name of a program loaded from a file.
std::string descriptionName(uint32_t configId, uint32_t fileLength, uint32_t fileChecksum,
                            uint32_t fileTime);

} // namespace descprogram
