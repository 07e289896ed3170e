/*
 * Chained calls collect code bytes, and build() puts the header, title and tables in front of
 * them. The position helpers work out the same layout from prefix, title and the number of areas
 * and bindings, so settle these before taking a position or emitting a jump; jumps also need the
 * final version. For a forward target, emit a placeholder, read here(), cut code back and emit
 * again.
 */
#pragma once

// Assembles description programs for tests: a header with its tables, then
// code and records, then the end marker. Positions are absolute in the block.

#include "CDescInterpreter.h"
#include "DescProgram.h"

#include <cstdint>
#include <string>
#include <vector>

class DescProgramBuilder
{
public:
    using Op = CDescInterpreter::Opcode;

    uint16_t version = 3;
    uint32_t configId = 0x12345678;
    std::vector<descprogram::MemoryArea> areas;
    std::vector<descprogram::ValueBinding> bindings;
    uint16_t globals = 0;
    std::string title = "a test program with a title of some length";
    // Bytes before the header (a version-2 header stands at 162).
    std::size_t prefix = 0;
    std::vector<uint8_t> code;

    std::size_t kindPosition() const { return prefix; }
    std::size_t recordPointer() const { return prefix + 1; }
    // The fixed header takes 23 bytes: kind, length, version, a 4-byte id and seven 16-bit words.
    // The title follows, so with the default 42-character title this is prefix + 66.
    std::size_t areaTable() const { return prefix + 23 + stringBytes(title); }
    std::size_t bindingTable() const { return areaTable() + 6 * areas.size(); }
    std::size_t codeStart() const { return bindingTable() + 6 * bindings.size(); }
    std::size_t here() const { return codeStart() + code.size(); }
    // Routines are addressed from the record pointer, one past the kind byte, in all versions.
    uint16_t routineOffset(std::size_t absolute) const
    {
        return uint16_t(absolute - recordPointer());
    }

    // One length byte per piece, with a closing piece below 255: 254 characters take 255 bytes,
    // but 255 take 257.
    static std::size_t stringBytes(const std::string &text)
    {
        return text.size() / 255 + 1 + text.size();
    }

    DescProgramBuilder &u8(uint8_t b)
    {
        code.push_back(b);
        return *this;
    }
    DescProgramBuilder &op(uint8_t b) { return u8(b); }
    DescProgramBuilder &u16(uint16_t v) { return u8(uint8_t(v >> 8)).u8(uint8_t(v)); }
    // Uses two of the encodings the reader knows: one byte below 0x80, else 0xF3 and four bytes,
    // low byte first. 0x105 becomes F3 05 01 00 00, so a PUSH is 2 or 6 bytes long.
    DescProgramBuilder &varint(uint32_t v)
    {
        if (v < 0x80)
            return u8(uint8_t(v));
        u8(0xF3);
        for (int i = 0; i < 4; ++i)
            u8(uint8_t(v >> (8 * i)));
        return *this;
    }
    DescProgramBuilder &str(const std::string &text)
    {
        appendString(code, text);
        return *this;
    }
    DescProgramBuilder &push(uint32_t v) { return op(Op::OpPush).varint(v); }
    // A jump or call opcode to an absolute position.
    DescProgramBuilder &jumpTo(uint8_t opcode, std::size_t target)
    {
        op(opcode);
        // The opcode is already in code, so here() is the operand's first byte and 2 more is its
        // end.
        const long after = long(here()) + 2;
        long offset = long(target) - after;
        // Version 2 adds the record pointer when it runs a jump, so it is taken off here.
        if (version < 3)
            offset -= long(recordPointer());
        return u16(uint16_t(int16_t(offset)));
    }
    DescProgramBuilder &page(uint8_t kind, const std::string &pageTitle, std::size_t &lengthAt)
    {
        op(kind);
        // An index into code, which stays valid when code grows.
        lengthAt = code.size();
        u16(0);
        return str(pageTitle);
    }
    // Closes a page opened with page(): its length runs to here.
    void endPage(std::size_t lengthAt)
    {
        // Counts from behind the length field itself, so the title is included.
        const std::size_t length = code.size() - (lengthAt + 2);
        code[lengthAt] = uint8_t(length >> 8);
        code[lengthAt + 1] = uint8_t(length);
    }
    DescProgramBuilder &number(uint8_t kind, uint8_t width, uint16_t binding,
                               const std::string &label, uint32_t min, uint32_t max)
    {
        return op(kind).u8(width).u16(binding).str(label).varint(min).varint(max);
    }

    static void appendString(std::vector<uint8_t> &out, const std::string &text)
    {
        std::size_t at = 0;
        for (;;) {
            const std::size_t piece = std::min<std::size_t>(255, text.size() - at);
            out.push_back(uint8_t(piece));
            out.insert(out.end(), text.begin() + long(at), text.begin() + long(at + piece));
            at += piece;
            // A full piece of 255 means more follows, so a text of exactly 255 gets an empty
            // second piece.
            if (piece < 255)
                return;
        }
    }

    std::vector<uint8_t> build() const
    {
        std::vector<uint8_t> out;
        out.reserve(codeStart() + code.size() + 1);
        if (prefix >= 3) {
            // Code that jumps over the filler to the header.
            out.push_back(CDescInterpreter::OpJmp);
            out.push_back(uint8_t((prefix - 3) >> 8));
            out.push_back(uint8_t(prefix - 3));
        }
        // Fills up behind the jump already written. With prefix 162 that is 159 bytes, the same
        // number as the jump's operand.
        out.resize(prefix, prefix >= 3 ? uint8_t(CDescInterpreter::OpDrop) : uint8_t(0));
        const std::size_t p = prefix;
        const std::size_t end = codeStart() + code.size();
        const auto put16 = [&](std::size_t v) {
            out.push_back(uint8_t(v >> 8));
            out.push_back(uint8_t(v));
        };
        out.push_back(descprogram::KindHeader);
        // Leaves out the kind byte, the length field and the end marker.
        put16(end - (p + 3));
        put16(version);
        for (int i = 3; i >= 0; --i)
            out.push_back(uint8_t(configId >> (8 * i)));
        put16(areas.size());
        // This offset and the ones below count from the end of their own field, hence 13, 17 and
        // 23.
        put16(areaTable() - (p + 13));
        put16(bindings.size());
        put16(bindingTable() - (p + 17));
        put16(globals);
        put16(0);
        put16(codeStart() - (p + 23));
        appendString(out, title);
        for (const auto &a : areas) {
            out.push_back(a.id);
            out.push_back(a.flags);
            put16(a.offset);
            put16(a.length);
        }
        for (const auto &b : bindings) {
            out.push_back(b.area);
            out.push_back(b.flags);
            put16(b.offset);
            put16(b.bits);
        }
        out.insert(out.end(), code.begin(), code.end());
        out.push_back(descprogram::KindEndMarker);
        return out;
    }
};
