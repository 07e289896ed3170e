/*
 * Reads a program block through one position that is kept within the block. The number, string and
 * skip calls all go through ReadBytes, which does the bounds check and moves the position.
 * SetBlock comes first; without a block the size is 0 and non-empty reads fail. ReadHeader builds
 * on these reads and leaves the position at the code, and SavePosition lets a caller look
 * elsewhere and come back.
 */
#include "CCfgReader.h"

#include <cstring>

using namespace descprogram;

namespace {
constexpr uint8_t VarIntOnesFirst = 0x80;
constexpr uint8_t VarIntTailFirst = 0xF0;
constexpr uint8_t StringContinues = 255;
} // namespace

void CCfgReader::SetBlock(const CCfgBlock *block)
{
    m_block = block;
    m_position = 0;
    m_headerRecord = 0;
}

bool CCfgReader::ReadBytes(std::size_t n, uint8_t *out)
{
    const std::size_t size = BlockSize();
    // Compared with what is left, since m_position + n could wrap for a huge n; this relies on
    // m_position not exceeding the size.
    if (n > size - m_position) {
        m_position = size;
        if (out && n)
            std::memset(out, 0, n);
        return false;
    }
    if (out && n)
        std::memcpy(out, m_block->data().data() + m_position, n);
    m_position += n;
    return true;
}

bool CCfgReader::ReadByte(uint8_t &value)
{
    return ReadBytes(1, &value);
}

bool CCfgReader::ReadU16(uint16_t &value)
{
    uint8_t b[2];
    const bool ok = ReadBytes(2, b);
    value = uint16_t(b[0] << 8 | b[1]);
    return ok;
}

bool CCfgReader::ReadU32(uint32_t &value)
{
    uint8_t b[4];
    const bool ok = ReadBytes(4, b);
    value = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    return ok;
}

bool CCfgReader::ReadVarInt(uint32_t &value)
{
    uint8_t b = 0;
    value = 0;
    if (!ReadByte(b))
        return false;
    // Below 0x80 the byte is the value itself; 0x80 to 0xEF stand for a run of one-bits, and 0xF0
    // up announce value bytes.
    if (b < VarIntOnesFirst) {
        value = b;
        return true;
    }
    if (b >= VarIntTailFirst) {
        // First bytes above F3 would announce more than a 32-bit value holds;
        // they take four value bytes like F3, and the surplus ones are skipped
        // so the stream stays in step.
        const unsigned count = unsigned(b - VarIntTailFirst) + 1;
        for (unsigned i = 0; i < count; ++i) {
            uint8_t part = 0;
            if (!ReadByte(part)) {
                value = 0;
                return false;
            }
            if (i < 4)
                value |= uint32_t(part) << (8 * i);
        }
        return true;
    }
    // A run of (b - 0x7F) one-bits; from 32 bits on all of them are set.
    const unsigned ones = unsigned(b - VarIntOnesFirst) + 1;
    value = ones >= 32 ? 0xFFFFFFFFu : (uint32_t(1) << ones) - 1;
    return true;
}

bool CCfgReader::ReadString(std::string &value)
{
    value.clear();
    m_stringTooLong = false;
    // A piece of 255 bytes says another follows, a shorter one ends the string: 300 bytes are
    // stored as 255 and 45, and exactly 255 need an empty piece after them.
    for (;;) {
        uint8_t length = 0;
        if (!ReadByte(length) || value.size() + length > MaxStringBytes) {
            // After a failed ReadByte length is 0, so the flag is set only for a real overrun of
            // the limit.
            m_stringTooLong = value.size() + length > MaxStringBytes;
            value.clear();
            return false;
        }
        const std::size_t old = value.size();
        value.resize(old + length);
        if (!ReadBytes(length, reinterpret_cast<uint8_t *>(value.data()) + old)) {
            value.clear();
            return false;
        }
        if (length < StringContinues)
            return true;
    }
}

bool CCfgReader::Skip(std::size_t n)
{
    return ReadBytes(n, nullptr);
}

bool CCfgReader::Seek(std::size_t position)
{
    if (position > BlockSize()) {
        m_position = BlockSize();
        return false;
    }
    m_position = position;
    return true;
}

uint8_t CCfgReader::Peek(std::size_t n) const
{
    if (!m_block || n == 0 || n > BlockSize() - m_position)
        return 0;
    return m_block->data()[m_position];
}

const uint8_t *CCfgReader::PointerAt(std::size_t offset) const
{
    if (!m_block || offset >= BlockSize())
        return nullptr;
    return m_block->data().data() + offset;
}

bool CCfgReader::SetHeaderRecord(std::size_t recordPointer)
{
    // 0 stands for no record in m_headerRecord, so it cannot be set as one.
    if (recordPointer == 0 || recordPointer >= BlockSize())
        return false;
    m_headerRecord = recordPointer;
    return true;
}

std::optional<std::size_t> CCfgReader::HeaderRecord() const
{
    if (m_headerRecord == 0 || m_headerRecord >= BlockSize())
        return std::nullopt;
    return m_headerRecord;
}

std::optional<std::size_t> CCfgReader::NextHeader(std::size_t recordPointer) const
{
    const uint8_t *length = PointerAt(recordPointer);
    if (!length || !PointerAt(recordPointer + 1))
        return std::nullopt;
    // The length does not count its own two bytes: at pointer 1 with length 16 the next program
    // begins at 19.
    const std::size_t next = recordPointer + 2 + (std::size_t(length[0]) << 8 | length[1]);
    if (next >= BlockSize())
        return std::nullopt;
    return next;
}

bool CCfgReader::ReadHeader(CfgHeaderInfo &header)
{
    header = CfgHeaderInfo{};
    header.kindPosition = m_position;
    uint8_t kind = 0;
    uint16_t areaOffset = 0, bindingOffset = 0, codeOffset = 0;
    bool ok = ReadByte(kind) && kind == KindHeader;
    ok = ok && ReadU16(header.length) && ReadU16(header.formatVersion);
    ok = ok && ReadU32(header.configId) && ReadU16(header.areaCount) && ReadU16(areaOffset);
    ok = ok && ReadU16(header.bindingCount) && ReadU16(bindingOffset);
    ok = ok && ReadU16(header.globalCount) && ReadU16(header.reserved) && ReadU16(codeOffset);
    ok = ok && ReadString(header.title);
    if (!ok)
        return false;
    header.areaTable = header.kindPosition + HeaderAreaTableBase + areaOffset;
    header.bindingTable = header.kindPosition + HeaderBindingTableBase + bindingOffset;
    header.codeStart = header.kindPosition + HeaderCodeBase + codeOffset;
    if (!Seek(header.codeStart))
        return false;
    switch (header.formatVersion) {
    case 3:
    case 4:
        return true;
    // Version 2 is accepted only with its length field at one fixed offset in the block.
    case 2:
        return header.recordPointer() == Version2LengthFieldOffset;
    default:
        return false;
    }
}

bool CCfgReader::SkipRecord()
{
    uint8_t kind = 0;
    uint16_t length = 0;
    return ReadByte(kind) && ReadU16(length) && Skip(length);
}

CCfgReader::SavePosition::SavePosition(CCfgReader &reader)
    : m_reader(reader)
    , m_block(reader.m_block)
    , m_header(reader.m_headerRecord)
    , m_position(reader.m_position)
{}

CCfgReader::SavePosition::~SavePosition()
{
    m_reader.m_block = m_block;
    m_reader.m_headerRecord = m_header;
    // The block may have become shorter meanwhile, so the position is clamped to keep it within
    // the size.
    m_reader.m_position = m_position <= m_reader.BlockSize() ? m_position : m_reader.BlockSize();
}
