#pragma once

// Reads a program block: the big-endian numbers, the var-int and the
// piece-wise strings of a description program. Every read is checked against
// the block's end; a read that would pass it puts the position at the end,
// yields 0 ("" for a string, zeros for raw bytes) and reports failure.

#include "CCfgBlock.h"
#include "DescProgram.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// The fields of a header record and where its tables lie (absolute positions).
struct CfgHeaderInfo
{
    std::size_t kindPosition = 0;
    uint16_t length = 0; // L0: bytes after the length field
    uint16_t formatVersion = 0;
    uint32_t configId = 0;
    uint16_t areaCount = 0;
    std::size_t areaTable = 0;
    uint16_t bindingCount = 0;
    std::size_t bindingTable = 0;
    uint16_t globalCount = 0;
    uint16_t reserved = 0;
    std::size_t codeStart = 0;
    std::string title;

    // The base of the program's relative offsets: its length field.
    std::size_t recordPointer() const { return kindPosition + descprogram::HeaderLengthOffset; }
    // One past the program's last byte (where its end marker stands).
    std::size_t end() const { return kindPosition + 3 + length; }
};

class CCfgReader
{
public:
    CCfgReader() = default;
    virtual ~CCfgReader() = default;

    void SetBlock(const CCfgBlock *block);
    const CCfgBlock *Block() const { return m_block; }

    bool ReadByte(uint8_t &value);
    bool ReadU16(uint16_t &value);
    bool ReadU32(uint32_t &value);
    bool ReadVarInt(uint32_t &value);
    bool ReadString(std::string &value);
    bool ReadBytes(std::size_t n, uint8_t *out);
    bool Skip(std::size_t n);
    bool Seek(std::size_t position);
    // The byte at the position when at least n bytes remain, else 0.
    uint8_t Peek(std::size_t n = 1) const;

    std::size_t Position() const { return m_position; }
    std::size_t BlockSize() const { return m_block ? m_block->size() : 0; }
    // The bytes from offset on; none when the offset passes the end.
    const uint8_t *PointerAt(std::size_t offset) const;
    const uint8_t *PointerAtPosition() const { return PointerAt(m_position); }

    // The header record pointer (the position of the header's length field).
    bool SetHeaderRecord(std::size_t recordPointer);
    std::optional<std::size_t> HeaderRecord() const;
    // Where the program that follows the one at recordPointer begins (its kind
    // byte); none when that lies outside the block.
    std::optional<std::size_t> NextHeader(std::size_t recordPointer) const;

    // Reads a header record at the position; the reader ends at the first code
    // byte. True when the header is accepted (all fields read, the code start
    // reachable, a format version this program runs).
    bool ReadHeader(CfgHeaderInfo &header);
    // Steps over a header or page record: kind, u16 length, that many bytes.
    bool SkipRecord();

    // Whether the last failed string read failed for its length (a crafted
    // program), not for the block's end.
    bool StringTooLong() const { return m_stringTooLong; }

    // Saves the block, the header record and the position, and restores them
    // when it ends.
    class SavePosition
    {
    public:
        explicit SavePosition(CCfgReader &reader);
        ~SavePosition();
        SavePosition(const SavePosition &) = delete;
        SavePosition &operator=(const SavePosition &) = delete;

    private:
        CCfgReader &m_reader;
        const CCfgBlock *m_block;
        std::size_t m_header;
        std::size_t m_position;
    };

protected:
    const CCfgBlock *m_block = nullptr;
    std::size_t m_position = 0;
    std::size_t m_headerRecord = 0;
    bool m_stringTooLong = false;
};
