#include "OrderedMutex.h"

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

#ifndef NDEBUG
constexpr bool CheckOrder = true;
#else
constexpr bool CheckOrder = false;
#endif

void fatalBreach(const OrderedMutex &taken, const OrderedMutex &held)
{
    qFatal("lock order: %s (rank %d) taken while holding %s (rank %d)", taken.name(),
           int(taken.rank()), held.name(), int(held.rank()));
}

std::atomic<OrderedMutex::BreachHandler> g_breach{&fatalBreach};

// The locks the thread holds, one entry per level of re-entry (kept only
// where the order is checked).
[[maybe_unused]] std::vector<const OrderedMutex *> &heldLocks()
{
    thread_local std::vector<const OrderedMutex *> held;
    return held;
}

} // namespace

OrderedMutex::OrderedMutex(Rank rank, const char *name)
    : m_rank(rank)
    , m_name(name)
{}

OrderedMutex::BreachHandler OrderedMutex::setBreachHandler(BreachHandler handler)
{
    return g_breach.exchange(handler ? handler : &fatalBreach);
}

void OrderedMutex::noteTaken()
{
    if constexpr (CheckOrder) {
        auto &held = heldLocks();
        const bool again = std::find(held.begin(), held.end(), this) != held.end();
        if (!again) {
            for (const OrderedMutex *other : held) {
                if (other->m_rank >= m_rank) {
                    g_breach.load()(*this, *other);
                    break;
                }
            }
        }
        held.push_back(this);
    }
}

void OrderedMutex::noteReleased()
{
    if constexpr (CheckOrder) {
        auto &held = heldLocks();
        const auto it = std::find(held.rbegin(), held.rend(), this);
        if (it != held.rend())
            held.erase(std::next(it).base());
    }
}

void OrderedMutex::lock()
{
    // The check comes first, so a breach is reported before it can deadlock.
    noteTaken();
    m_mutex.lock();
}

bool OrderedMutex::try_lock()
{
    if (!m_mutex.try_lock())
        return false;
    // A try never waits, so it cannot close a circle; it is only recorded.
    if constexpr (CheckOrder)
        heldLocks().push_back(this);
    return true;
}

void OrderedMutex::unlock()
{
    noteReleased();
    m_mutex.unlock();
}

bool OrderedMutex::heldByThisThread() const
{
    if constexpr (CheckOrder) {
        const auto &held = heldLocks();
        return std::find(held.begin(), held.end(), this) != held.end();
    }
    return true;
}
