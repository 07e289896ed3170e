#include "SharedTime.h"

#include <algorithm>
#include <cmath>

namespace kelvosim {

namespace {
constexpr double MinScale = 0.001;
constexpr double MaxScale = 1e6;
constexpr qint64 UsPerMs = 1000;
// How long bytes on their way hold the time at most after the last thing that
// moved: a byte that is never read (the program closed its port, a dropped
// connection) stops it only that long.
constexpr auto TransitHoldLimit = std::chrono::seconds(2);
// The same after the program's last write for what the program wrote: its
// port on the same clock may write to a peer that is not the simulator (a
// test's silent listener), whose reads nobody counts. Well beyond what a
// loaded machine's kernel takes to carry a write across a pty.
constexpr auto ProgramTransitHoldLimit = std::chrono::milliseconds(250);
} // namespace

SharedTime::SharedTime(double scale)
    : m_scale(std::clamp(std::isfinite(scale) ? scale : 1.0, MinScale, MaxScale))
    , m_lastLook(Clock::now())
    , m_lastActivity(m_lastLook)
{}

qint64 SharedTime::nowMs()
{
    std::lock_guard lock(m_mutex);
    look(Clock::now());
    return m_countedUs / UsPerMs;
}

qint64 SharedTime::realMs(qint64 ms) const
{
    if (ms <= 0)
        return 0;
    return qint64(std::ceil(double(ms) / m_scale));
}

namespace {
// Whether any line's check says yes.
bool anyLine(const std::map<const void *, std::function<bool()>> &lines)
{
    return std::any_of(lines.begin(), lines.end(), [](const auto &line) { return line.second(); });
}
} // namespace

bool SharedTime::linesWaiting() const
{
    return anyLine(m_lines);
}

bool SharedTime::bytesCarried() const
{
    return anyLine(m_carry);
}

bool SharedTime::inTransit(Clock::time_point now) const
{
    if (now - m_lastActivity >= TransitHoldLimit)
        return false;
    return m_toProgram > 0 ||
           (m_toSimulator > 0 && now - m_lastProgramWrite < ProgramTransitHoldLimit);
}

void SharedTime::look(Clock::time_point now)
{
    const bool idle = m_work == 0 && !linesWaiting() && !inTransit(now);
    if (idle && m_idleAtLastLook) {
        const auto realUs =
            std::chrono::duration_cast<std::chrono::microseconds>(now - m_lastLook).count();
        qint64 counted = m_countedUs + qint64(std::llround(double(realUs) * m_scale));
        // Not beyond the next due action (and never back).
        for (const auto &[owner, dueMs] : m_due)
            counted = std::min(counted, std::max(dueMs * UsPerMs, m_countedUs));
        m_countedUs = counted;
    }
    m_lastLook = now;
    m_idleAtLastLook = idle;
}

SharedTime::Work::Work(SharedTime *time)
    : m_time(time)
{
    if (!m_time)
        return;
    std::lock_guard lock(m_time->m_mutex);
    // Bytes have waited since the last look at the latest: that span counts
    // nothing.
    m_time->m_lastLook = Clock::now();
    m_time->m_idleAtLastLook = false;
    m_time->active(m_time->m_lastLook);
    ++m_time->m_work;
}

SharedTime::Work::~Work()
{
    if (!m_time)
        return;
    std::lock_guard lock(m_time->m_mutex);
    --m_time->m_work;
    const Clock::time_point now = Clock::now();
    m_time->look(now);
    m_time->active(now);
}

void SharedTime::setNextDue(const void *owner, std::optional<qint64> dueMs)
{
    std::lock_guard lock(m_mutex);
    // Counted up to the old due time first, so a late action's overrun is
    // not counted afterwards.
    const Clock::time_point now = Clock::now();
    look(now);
    active(now);
    if (dueMs)
        m_due[owner] = *dueMs;
    else
        m_due.erase(owner);
}

void SharedTime::watch(const void *owner, std::function<bool()> waiting)
{
    std::lock_guard lock(m_mutex);
    look(Clock::now());
    m_lines[owner] = std::move(waiting);
}

void SharedTime::watchCarry(const void *owner, std::function<bool()> carrying)
{
    std::lock_guard lock(m_mutex);
    m_carry[owner] = std::move(carrying);
}

void SharedTime::unwatch(const void *owner)
{
    std::lock_guard lock(m_mutex);
    look(Clock::now());
    m_lines.erase(owner);
    m_carry.erase(owner);
}

void SharedTime::simulatorRead(qint64 count)
{
    std::lock_guard lock(m_mutex);
    const Clock::time_point now = Clock::now();
    look(now);
    m_toSimulator -= count;
    active(now);
}

void SharedTime::simulatorWrote(qint64 count)
{
    std::lock_guard lock(m_mutex);
    const Clock::time_point now = Clock::now();
    look(now);
    m_toProgram += count;
    active(now);
}

void SharedTime::programWrote(qint64 count)
{
    std::lock_guard lock(m_mutex);
    const Clock::time_point now = Clock::now();
    look(now);
    m_toSimulator += count;
    m_lastProgramWrite = now;
    active(now);
}

void SharedTime::programRead(qint64 count)
{
    std::lock_guard lock(m_mutex);
    const Clock::time_point now = Clock::now();
    look(now);
    m_toProgram -= count;
    active(now);
}

void SharedTime::programFlushed(bool input, bool output)
{
    std::lock_guard lock(m_mutex);
    look(Clock::now());
    // What was on its way is gone. A count that comes only after the discard
    // leaves the balance off until the next one: above 0 it holds the time
    // for TransitHoldLimit at most, below 0 a later byte is not waited for.
    if (input)
        m_toProgram = 0;
    if (output)
        m_toSimulator = 0;
    active(Clock::now());
}

bool SharedTime::passIdle(qint64 targetMs, Clock::duration quiet)
{
    std::lock_guard lock(m_mutex);
    const Clock::time_point now = Clock::now();
    look(now);
    if (now - m_lastActivity < quiet || m_work > 0 || m_toSimulator > 0 || m_toProgram > 0 ||
        linesWaiting() || bytesCarried())
        return false;
    qint64 target = targetMs * UsPerMs;
    for (const auto &[owner, dueMs] : m_due)
        target = std::min(target, dueMs * UsPerMs);
    if (target <= m_countedUs)
        return false;
    m_countedUs = target;
    return true;
}

void SharedTime::setStall(std::function<void(Wake)> hook)
{
    std::lock_guard lock(m_stallMutex);
    m_stall = std::move(hook);
}

void SharedTime::wakes(Wake where)
{
    std::function<void(Wake)> hook;
    {
        std::lock_guard lock(m_stallMutex);
        hook = m_stall;
    }
    if (hook)
        hook(where);
}

} // namespace kelvosim
