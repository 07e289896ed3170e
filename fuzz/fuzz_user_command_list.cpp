// Arbitrary text as a user command list, in both protocol modes and all three
// send modes, then a run of timer ticks and replies: the scheduler must take
// it without crashing, keep to 20 entries and never run its timer below 1 ms.

#include "UserScheduler.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct Timer : UserScheduleTimer
{
    int interval = 1;
    bool active = false;
    void setInterval(int ms) override
    {
        if (ms < 1)
            std::abort();
        interval = ms;
    }
    void start() override { active = true; }
    void stop() override { active = false; }
    bool isActive() const override { return active; }
};

struct Host : UserScheduleHost
{
    bool bus = false;
    bool busMode() const override { return bus; }
    void sendTransmitBuffer(const QByteArray &) override {}
    void sendAsciiFrame(const QString &) override {}
    quint8 txDst() const override { return 0x3F; }
    quint8 txSrc() const override { return 0x11; }
    int destinationMenuHighestIndex() const override { return 2; }
    quint8 destinationMenuAddress(int index) const override
    {
        if (index < 0 || index > 2)
            std::abort();
        return quint8(index);
    }
    void startReplyClock() override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    Host host;
    host.bus = data[0] & 1;
    Timer timer;
    UserScheduler scheduler(host, timer);
    scheduler.stressTest = data[0] & 2;
    scheduler.loadUserTimer(text, qint16((data[0] >> 2) % 3));
    if (scheduler.schedule().last > UserSchedule::maxEntries)
        std::abort();
    for (int i = 0; i < 64 && timer.active; ++i) {
        scheduler.userTimerTick();
        scheduler.replyReceived();
    }
    return 0;
}
