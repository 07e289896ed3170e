#pragma once

// The interpreter's value stack: 64 slots of 64-bit values, numbered 1 to 64.
// Slots 1 to floor are the program's globals and are never popped. Every
// failed access sets bit 0 of the error word, which stays set (so every later
// literal push fails) until a value routine starts or the machine is reset.

#include <array>
#include <cstdint>

class CValueStack
{
public:
    static constexpr uint32_t SlotCount = 64;
    static constexpr uint32_t ErrorAccess = 0x01;
    static constexpr uint32_t ErrorGetter = 0x04;

    // Floor = top = globals (cleared slots, error word 0); more than 63 globals
    // are clipped to 64 with the error bit set.
    void Reset(uint32_t globals);

    // Pushes n slots and gives the first new one; fails (0) when the top would
    // reach 64.
    uint32_t Push(uint32_t n);
    // Pops n slots and gives the slot that was on top; fails when fewer than n
    // slots lie above the floor, leaving the top at the floor.
    bool Pop(uint32_t n, uint32_t *wasTop = nullptr);
    // Slot i (1 to 64); none outside.
    uint64_t *Slot(long i);
    uint64_t *TopSlot() { return Slot(long(m_top)); }
    // Sets the top slot to a 32-bit value and gives the error word.
    uint32_t SetTop32(uint32_t value);
    uint32_t Top32() const;

    uint32_t top() const { return m_top; }
    uint32_t floor() const { return m_floor; }
    uint32_t error() const { return m_error; }
    void SetError(uint32_t bits) { m_error |= bits; }
    void ClearError() { m_error = 0; }
    // Puts the top back where a caller left it (walks restore it).
    void RestoreTop(uint32_t top);

private:
    uint32_t m_floor = 0;
    uint32_t m_top = 0;
    std::array<uint64_t, SlotCount + 1> m_slots{}; // index 0 unused
    uint32_t m_error = 0;
};
