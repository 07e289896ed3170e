/*
 * Reaches a USB radio through function pointers looked up in a shared library, and reopens the
 * link when a transfer fails. A constructor fills the pointers, then bind checks them, reads the
 * version and initialises the library; with one missing, m_loaded stays false and Open, Send and
 * Receive refuse. Bytes come in only while m_receiveEnabled is set. The lock is recursive because
 * Send and Receive hold it while they call Reopen, which takes it again.
 */
#include "CUsbRadio.h"

#include "V7wLibLocate.h"

#include <dlfcn.h>

#include <chrono>
#include <thread>

namespace {

template <typename Fn>
Fn lookup(void *library, const char *name)
{
    return reinterpret_cast<Fn>(::dlsym(library, name));
}

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

bool CUsbRadio::Entries::complete() const
{
    return close && init && openRadio && closeRadio && sendData && receiveData &&
           newDataAvailable && getVersion && attachedRadios;
}

std::vector<std::string> CUsbRadio::defaultCandidates()
{
    return v7wlib::candidatePaths(v7wlib::programDir());
}

bool CUsbRadio::VersionPasses(qint32 major, qint32 minor, qint32 build)
{
    return major >= 1 && minor >= 0 && build >= 6;
}

CUsbRadio::CUsbRadio()
    : CUsbRadio(defaultCandidates())
{}

CUsbRadio::CUsbRadio(const std::vector<std::string> &candidates)
{
    std::lock_guard guard(m_lock);
    // The first library that loads is taken, even if entries are missing from it; later paths are
    // then not tried.
    for (const std::string &path : candidates) {
        // The library is never unloaded: its threads and sockets live as long
        // as the process.
        void *library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library)
            continue;
        m_entries.close = lookup<V7wLib_VoidFn>(library, "V7wLib_Close");
        m_entries.init = lookup<V7wLib_VoidFn>(library, "V7wLib_Init");
        m_entries.openRadio = lookup<V7wLib_IndexFn>(library, "V7wLib_OpenRadio");
        m_entries.closeRadio = lookup<V7wLib_IndexFn>(library, "V7wLib_CloseRadio");
        m_entries.sendData = lookup<V7wLib_SendFn>(library, "V7wLib_SendData");
        m_entries.receiveData = lookup<V7wLib_ReceiveFn>(library, "V7wLib_ReceiveData");
        m_entries.newDataAvailable = lookup<V7wLib_IntPtrFn>(library, "V7wLib_NewDataAvailable");
        m_entries.getVersion = lookup<V7wLib_IntPtrFn>(library, "V7wLib_GetVersion");
        m_entries.attachedRadios = lookup<V7wLib_IntPtrFn>(library, "V7wLib_AttachedRadios");
        break;
    }
    bind();
}

CUsbRadio::CUsbRadio(const Entries &entries)
    : m_entries(entries)
{
    std::lock_guard guard(m_lock);
    bind();
}

void CUsbRadio::bind()
{
    m_loaded = m_entries.complete();
    if (!m_loaded)
        return;
    qint32 version[3] = {0, 0, 0};
    // A failed query counts as 0.0.0, which VersionPasses refuses; that leaves m_versionOk false,
    // but the library is still initialised.
    if (m_entries.getVersion(version) < 0)
        version[0] = version[1] = version[2] = 0;
    m_versionOk = VersionPasses(version[0], version[1], version[2]);
    m_entries.init();
}

CUsbRadio::~CUsbRadio()
{
    std::lock_guard guard(m_lock);
    if (m_loaded) {
        m_loaded = false;
        m_entries.close();
    }
}

int CUsbRadio::AttachedRadios()
{
    std::lock_guard guard(m_lock);
    if (!m_loaded)
        return 0;
    qint32 count = 0;
    if (m_entries.attachedRadios(&count) < 0)
        return 0;
    return count;
}

// Callers test m_loaded first, as the pointer is used unchecked here. The inner scope frees the
// lock before the pause when Open calls; under Send or Receive it stays held one level up, so
// other threads wait until the radio has settled.
bool CUsbRadio::Reopen()
{
    bool ok;
    {
        std::lock_guard guard(m_lock);
        ok = m_entries.openRadio(0) >= 0;
    }
    sleepMs(m_timing.openSettleMs);
    return ok;
}

bool CUsbRadio::Open()
{
    // Reopen links the radio at index 0, so exactly one must be attached; with two the open is
    // refused.
    if (!m_loaded || AttachedRadios() != 1)
        return false;
    if (!Reopen())
        return false;
    EnableReceive();
    return true;
}

void CUsbRadio::Close()
{
    std::lock_guard guard(m_lock);
    m_receiveEnabled = false;
    if (m_loaded)
        m_entries.closeRadio(0);
}

bool CUsbRadio::Send(const quint8 *bytes, int count)
{
    std::lock_guard guard(m_lock);
    if (!m_loaded)
        return false;
    if (m_entries.sendData(bytes, count) >= 0)
        return true;
    if (!Reopen())
        return false;
    return m_entries.sendData(bytes, count) >= 0;
}

int CUsbRadio::Receive(quint8 *buffer, int capacity)
{
    std::lock_guard guard(m_lock);
    if (!m_loaded || !m_receiveEnabled || capacity <= 0)
        return 0;
    qint32 waiting = 0;
    if (m_entries.newDataAvailable(&waiting) < 0) {
        if (!Reopen() || m_entries.newDataAvailable(&waiting) < 0)
            return 0;
    }
    if (waiting <= 0)
        return 0;
    // With 300 bytes waiting and a capacity of 256, n is 256, which keeps the read inside the
    // buffer.
    const qint32 n = std::min<qint32>(waiting, capacity);
    if (m_entries.receiveData(buffer, n) < 0)
        return 0;
    return n;
}

void CUsbRadio::EnableReceive()
{
    std::lock_guard guard(m_lock);
    m_receiveEnabled = true;
}

void CUsbRadio::DisableReceive()
{
    std::lock_guard guard(m_lock);
    m_receiveEnabled = false;
}

bool CUsbRadio::ReceiveEnabled() const
{
    std::lock_guard guard(m_lock);
    return m_receiveEnabled;
}

// Waits for the count to drop to 0 before it waits for a radio, since one that is still listed may
// not have left yet. If it does not leave within detachMs, the link stays as it was.
void CUsbRadio::WaitReattach()
{
    auto waitFor = [this](int limitMs, auto condition) {
        // Time is counted in sleeps, not by a clock: 3000 ms at 10 ms a poll makes up to 301
        // checks. pollMs must be above 0, or the count would not advance.
        for (int waited = 0; waited <= limitMs; waited += m_timing.pollMs) {
            if (condition(AttachedRadios()))
                return true;
            sleepMs(m_timing.pollMs);
        }
        return false;
    };
    if (!waitFor(m_timing.detachMs, [](int n) { return n == 0; }))
        return;
    if (!waitFor(m_timing.reattachMs, [](int n) { return n >= 1; }))
        return;
    Close();
    Open();
}
