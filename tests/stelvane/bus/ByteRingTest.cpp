/*
 * Checks a fixed-size byte ring, first step by step in one thread, then with one thread writing
 * while another reads.
 */
#include "ByteRing.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(ByteRing, FillsToOneFreeByteWrapsAndNeverOverwrites)
{
    ByteRing<8> ring;
    ring.clear(0xEE);
    EXPECT_TRUE(ring.empty());
    const quint8 bytes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(ring.push(bytes, 10), 7) << "one byte stays free; the rest is left to the caller";
    EXPECT_EQ(ring.push(bytes, 1), 0);
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(ring.pop(), i);
    EXPECT_EQ(ring.readSpan(), 2);
    // The write wraps to the front; spans stop at the ring's end.
    EXPECT_EQ(ring.push(bytes + 7, 3), 3);
    // Bytes 6, 7 and 8 fill the last three places and 9 and 10 wrap to the front, so five readable
    // bytes come as spans of 3 and 2.
    EXPECT_EQ(ring.readSpan(), 3) << "up to the end first";
    ring.commitRead(3);
    EXPECT_EQ(ring.readSpan(), 2);
    EXPECT_EQ(ring.pop(), 9);
    ring.dropAll();
    EXPECT_TRUE(ring.empty());
    EXPECT_EQ(ring.pop(), -1);
}

TEST(ByteRing, OneWriterOneReaderKeepTheOrder)
{
    ByteRing<64> ring;
    constexpr int Total = 100000;
    std::thread writer([&] {
        int next = 0;
        while (next < Total) {
            // Only the low byte travels, so 256 goes as 0; the reader cuts its count the same way.
            // next advances only after a successful push.
            const quint8 b = quint8(next);
            if (ring.push(&b, 1) == 1)
                ++next;
            else
                std::this_thread::yield();
        }
    });
    int expected = 0;
    while (expected < Total) {
        const int b = ring.pop();
        if (b < 0) {
            std::this_thread::yield();
            continue;
        }
        ASSERT_EQ(b, quint8(expected));
        ++expected;
    }
    writer.join();
}

} // namespace
