#pragma once

#include <QtGlobal>

// The program-wide bus addressing: the default own address (0x11) that a
// link without an own address of its own sends from, and the -autoinc switch
// that steps it with every command frame. The application owns one and hands
// it to its links.
class BusAddressing
{
public:
    static constexpr quint8 InitialOwnAddress = 0x11;

    quint8 defaultOwnAddress() const { return m_defaultOwnAddress; }
    void setDefaultOwnAddress(quint8 address) { m_defaultOwnAddress = address; }
    bool addressStepping() const { return m_addressStepping; }
    // Returns the previous setting.
    bool SetAddressStepping(bool on)
    {
        const bool old = m_addressStepping;
        m_addressStepping = on;
        return old;
    }
    // 0x41 ... 0x4F, 0x51 ... 0xEF, 0x41 again: addresses with a low nibble of
    // 0 (group addresses) and those outside 0x41..0xEF are skipped.
    quint8 stepDefaultOwnAddress()
    {
        const quint8 old = m_defaultOwnAddress;
        int next = old + 1;
        if ((next & 0x0F) == 0)
            next = old + 2;
        if (next >= 0xF0 || next <= 0x40)
            next = 0x41;
        m_defaultOwnAddress = quint8(next);
        return m_defaultOwnAddress;
    }

private:
    quint8 m_defaultOwnAddress = InitialOwnAddress;
    bool m_addressStepping = false;
};
