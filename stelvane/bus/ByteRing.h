#pragma once

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

// A bounded byte ring for one writer thread and one reader thread: the
// writer fills room and publishes it with commitWrite, the reader takes
// filled bytes and frees them with commitRead. One byte always stays free,
// so equal indexes mean empty. Nothing is ever overwritten: a writer that
// finds no room waits (or leaves the bytes where they are) instead.
//
// Spans run up to the ring's end only, so that a device read or write can go
// straight into or out of the ring; the next span starts at the front.
template <int Capacity>
class ByteRing
{
    static_assert(Capacity > 1 && (Capacity & (Capacity - 1)) == 0,
                  "the ring's size is a power of two");

public:
    static constexpr int Bytes = Capacity;
    static constexpr quint32 Mask = quint32(Capacity) - 1;

    // Both indexes to the front and every byte set to `fill` (stale bytes
    // stand out in a dump). Only while neither side runs.
    void clear(quint8 fill)
    {
        m_bytes.fill(fill);
        reset();
    }
    void reset()
    {
        m_write.store(0);
        m_read.store(0);
    }

    bool empty() const { return m_read.load() == m_write.load(std::memory_order_acquire); }
    quint32 readIndex() const { return m_read.load(std::memory_order_acquire); }

    // The writer's side.
    int writeRoom() const
    {
        const quint32 w = m_write.load(), r = m_read.load(std::memory_order_acquire);
        const quint32 room = (r - w - 1) & Mask;
        return int(std::min<quint32>(room, quint32(Capacity) - w));
    }
    quint8 *writePtr() { return m_bytes.data() + m_write.load(); }
    void commitWrite(int n)
    {
        m_write.store((m_write.load() + quint32(n)) & Mask, std::memory_order_release);
    }
    // Copies as many of `count` bytes as there is room for; how many went in.
    int push(const quint8 *bytes, int count)
    {
        int copied = 0;
        while (copied < count) {
            const int n = std::min(writeRoom(), count - copied);
            if (n <= 0)
                break;
            std::memcpy(writePtr(), bytes + copied, size_t(n));
            commitWrite(n);
            copied += n;
        }
        return copied;
    }

    // The reader's side.
    int readSpan() const
    {
        const quint32 r = m_read.load(), w = m_write.load(std::memory_order_acquire);
        return int(w >= r ? w - r : quint32(Capacity) - r);
    }
    const quint8 *readPtr() const { return m_bytes.data() + m_read.load(); }
    void commitRead(int n)
    {
        m_read.store((m_read.load() + quint32(n)) & Mask, std::memory_order_release);
    }
    // The next byte, -1 when the ring is empty.
    int pop()
    {
        const quint32 r = m_read.load();
        if (r == m_write.load(std::memory_order_acquire))
            return -1;
        const quint8 b = m_bytes[r];
        m_read.store((r + 1) & Mask, std::memory_order_release);
        return b;
    }
    // Everything written so far counts as read.
    void dropAll() { m_read.store(m_write.load(std::memory_order_acquire)); }

private:
    std::array<quint8, Capacity> m_bytes{};
    std::atomic<quint32> m_write{0}, m_read{0};
};
