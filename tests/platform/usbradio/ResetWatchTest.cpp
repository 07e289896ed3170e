/*
 * Feeds bus frames to a ResetWatch and checks for which of them feed returns true: intact command
 * frames with code 1, with or without data and with stuffed addresses. The first test gives each
 * whole frame to a fresh watch. The second keeps one watch through split, interrupted and
 * oversized input, so its later steps also depend on the state that earlier ones left.
 */
#include "ResetWatch.h"
#include "TestFrames.h"

#include <gtest/gtest.h>

using testframes::Bytes;
using usbradio::ResetWatch;

namespace {

bool feedAll(ResetWatch &w, const Bytes &b)
{
    return w.feed(b.data(), b.size());
}

} // namespace

TEST(ResetWatch, SpotsAResetCommandOnly)
{
    struct Case
    {
        Bytes bytes;
        bool reset;
        const char *what;
    };
    Bytes badCrc = testframes::command(0x21, 0x11, 1);
    // The byte before the closing 0xFE belongs to the CRC, so the addresses and the command stay
    // intact.
    badCrc[badCrc.size() - 2] ^= 0x01;
    Bytes routed{0xFF, 0xFF, 0xFD, 0x21, 0x11, 0x32, 0x05, 0x01};
    {
        // CRC over the routed body, appended by hand (no special bytes in it).
        uint16_t crc = 0;
        // Starts at 2 because the CRC leaves out the two leading 0xFF bytes and begins with 0xFD.
        for (size_t i = 2; i < routed.size(); ++i) {
            crc ^= routed[i];
            for (int k = 0; k < 8; ++k)
                crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0x8408) : (crc >> 1);
        }
        routed.insert(routed.end(),
                      {static_cast<uint8_t>(crc), static_cast<uint8_t>(crc >> 8), 0xFE});
    }
    const Case cases[] = {
        {testframes::command(0x21, 0x11, 1), true, "plain reset"},
        {testframes::command(0x00, 0x11, 1, {0x00, 0x00}), true, "reset with a word of data"},
        {testframes::command(0xFD, 0xFE, 1), true, "stuffed addresses"},
        {testframes::command(0x21, 0x11, 2), false, "version request"},
        {testframes::reply(0x11, 0x21, 1, 0), false, "a device's message"},
        {badCrc, false, "broken CRC"},
        {routed, false, "reset routed on to another device"},
        {Bytes{0xFD, 0x21, 0x11, 0x01, 0xFE}, false, "too short"},
    };
    for (const Case &c : cases) {
        ResetWatch w;
        EXPECT_EQ(feedAll(w, c.bytes), c.reset) << c.what;
    }
}

TEST(ResetWatch, FollowsFramesAcrossChunksAndRestarts)
{
    ResetWatch w;
    const Bytes reset = testframes::command(0x21, 0x11, 1);
    // Byte by byte.
    bool seen = false;
    // feed stands left of || so that it still gets the remaining bytes once seen is true.
    for (uint8_t b : reset)
        seen = w.feed(&b, 1) || seen;
    EXPECT_TRUE(seen);
    // A start byte inside a frame drops the part before it.
    Bytes interrupted{0xFD, 0x21, 0x11};
    interrupted.insert(interrupted.end(), reset.begin(), reset.end());
    EXPECT_TRUE(feedAll(w, interrupted));
    // An oversized frame is dropped and the watch goes on.
    Bytes huge{0xFD};
    huge.insert(huge.end(), ResetWatch::kMaxFrameBytes + 10, 0x01);
    huge.push_back(0xFE);
    EXPECT_FALSE(feedAll(w, huge));
    EXPECT_TRUE(feedAll(w, reset));
}
