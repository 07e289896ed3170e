#include "SharedTime.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace kelvosim;

// Bytes one end wrote and the other has not read yet are on their way (in
// the kernel's line buffers, or taken by a reader thread that a loaded
// machine has not run yet): the shared time stands still until the other end
// has read them, so the wait for an answer does not run out while the command
// or the answer is being carried. Either end may count the same bytes first.
// Real time passes by a sleep here: the time runs 1000 times faster, so a
// held time shows as no change at all and a running one as a jump, however
// long the machine makes the sleep.
TEST(SharedTimeCarry, StandsStillWhileBytesAreOnTheirWay)
{
    using Step = std::function<void(SharedTime &)>;
    struct Case
    {
        const char *what;
        Step write;
        Step read;
    };
    const Case cases[] = {
        {"a command the simulator has not read", [](SharedTime &t) { t.programWrote(9); },
         [](SharedTime &t) { t.simulatorRead(9); }},
        {"an answer the program has not read", [](SharedTime &t) { t.simulatorWrote(8); },
         [](SharedTime &t) { t.programRead(8); }},
        {"an answer the program has discarded", [](SharedTime &t) { t.simulatorWrote(8); },
         [](SharedTime &t) { t.programFlushed(true, false); }},
    };
    const auto realSpan = std::chrono::milliseconds(20);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SharedTime time(1000.0);
        c.write(time);
        const qint64 held = time.nowMs();
        std::this_thread::sleep_for(realSpan);
        EXPECT_EQ(time.nowMs(), held);
        c.read(time);
        time.nowMs();
        std::this_thread::sleep_for(realSpan);
        EXPECT_GE(time.nowMs(), held + realSpan.count() * 1000 / 2);
    }

    // Counted the other way round, the bytes hold nothing once both ends
    // have counted them.
    SharedTime time(1000.0);
    time.simulatorRead(9);
    time.programWrote(9);
    const qint64 start = time.nowMs();
    std::this_thread::sleep_for(realSpan);
    EXPECT_GE(time.nowMs(), start + realSpan.count() * 1000 / 2);
}
