#pragma once

#include "V7wLib.h"

#include <QtGlobal>

#include <mutex>
#include <string>
#include <vector>

// The USB radio binding: loads the radio library by file name with dlopen,
// looks up the nine entry points the port needs and offers open, close,
// send, receive and the wait for a radio that a device reset took away.
// Without the library (or with an entry point missing) the radio simply
// cannot be opened. Every library call is made under one re-entrant lock, so
// the port's two threads and the worker may use the radio at once.
class CUsbRadio
{
public:
    struct Entries
    {
        V7wLib_VoidFn close = nullptr;
        V7wLib_VoidFn init = nullptr;
        V7wLib_IndexFn openRadio = nullptr;
        V7wLib_IndexFn closeRadio = nullptr;
        V7wLib_SendFn sendData = nullptr;
        V7wLib_ReceiveFn receiveData = nullptr;
        V7wLib_IntPtrFn newDataAvailable = nullptr;
        V7wLib_IntPtrFn getVersion = nullptr;
        V7wLib_IntPtrFn attachedRadios = nullptr;

        bool complete() const;
    };

    // Times of the open and of the re-attach wait.
    struct Timing
    {
        int openSettleMs = 250;
        int pollMs = 10;
        int detachMs = 3000;
        int reattachMs = 10000;
    };

    // Loads the library from the first of the usual places that has it.
    CUsbRadio();
    // Loads from these paths (tests: a missing or incomplete library).
    explicit CUsbRadio(const std::vector<std::string> &candidates);
    // Uses these entry points as the loaded library's.
    explicit CUsbRadio(const Entries &entries);
    virtual ~CUsbRadio();
    CUsbRadio(const CUsbRadio &) = delete;
    CUsbRadio &operator=(const CUsbRadio &) = delete;

    static std::vector<std::string> defaultCandidates();
    // 1.0.6 and later: each part compared on its own (1.1.0 does not pass).
    static bool VersionPasses(qint32 major, qint32 minor, qint32 build);

    void setTiming(const Timing &timing) { m_timing = timing; }

    bool IsLoaded() const { return m_loaded; }
    bool HasAllEntries() const { return m_entries.complete(); }
    bool VersionOk() const { return m_versionOk; }
    bool Open();
    void Close();
    bool Send(const quint8 *bytes, int count);
    int Receive(quint8 *buffer, int capacity);
    void EnableReceive();
    void DisableReceive();
    bool ReceiveEnabled() const;
    void WaitReattach();
    // Radios attached now; a failure counts as none.
    int AttachedRadios();

private:
    void bind();
    bool Reopen();

    mutable std::recursive_mutex m_lock;
    Entries m_entries;
    bool m_loaded = false;
    bool m_receiveEnabled = false;
    bool m_versionOk = false;
    Timing m_timing;
};
