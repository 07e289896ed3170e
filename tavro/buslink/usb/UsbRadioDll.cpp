/*
 * Forwards each library call to a function found by name at run time. The public methods only pair
 * an entry point name with its function type; call asks resolve for the address and then jumps to
 * it. resolve loads the library if that has not yet succeeded and records the reason in
 * m_lastError when it cannot deliver.
 */
#include "UsbRadioDll.h"

#include <V7wLibLocate.h>

#include <dlfcn.h>

QStringList UsbRadioDll::defaultCandidates()
{
    QStringList out;
    for (const std::string &path : v7wlib::candidatePaths(v7wlib::programDir()))
        out.append(QString::fromStdString(path));
    return out;
}

UsbRadioDll::UsbRadioDll(QStringList candidates)
    : m_candidates(std::move(candidates))
{}

// The library stays loaded for the life of the process: it may hold links
// that another part of the program still uses.
UsbRadioDll::~UsbRadioDll() = default;

void *UsbRadioDll::resolve(const char *name)
{
    if (!m_handle) {
        // The candidates are tried in order and the first one that loads wins. If none does,
        // m_handle stays null and the next call goes through the list again.
        for (const QString &candidate : m_candidates) {
            // RTLD_NOW makes a library with unresolved symbols fail here instead of in a later
            // call; RTLD_LOCAL keeps its symbols from serving libraries loaded afterwards.
            m_handle = dlopen(candidate.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
            if (m_handle) {
                m_loadedFrom = candidate;
                break;
            }
        }
        if (!m_handle) {
            m_lastError = {kErrorLoadingLibrary, QStringLiteral("Error in loading DLL")};
            return nullptr;
        }
    }
    // Looked up on every call, as the address is not kept.
    void *address = dlsym(m_handle, name);
    if (!address)
        m_lastError = {kEntryPointNotFound, QStringLiteral("Can't find DLL entry point %1 in %2")
                                                .arg(QLatin1String(name), m_loadedFrom)};
    return address;
}

// No result means that the function was never entered; a negative number is the library's own
// answer. The cast is unchecked, so Fn must match the real signature of the named entry point, or
// the call has undefined behaviour.
template <typename Fn, typename... Args>
std::optional<qint32> UsbRadioDll::call(const char *name, Args... args)
{
    void *address = resolve(name);
    if (!address)
        return std::nullopt;
    return reinterpret_cast<Fn>(address)(args...);
}

std::optional<qint32> UsbRadioDll::Init()
{
    return call<V7wLib_VoidFn>("V7wLib_Init");
}

std::optional<qint32> UsbRadioDll::Close()
{
    return call<V7wLib_VoidFn>("V7wLib_Close");
}

std::optional<qint32> UsbRadioDll::GetVersion(qint32 *version)
{
    return call<V7wLib_IntPtrFn>("V7wLib_GetVersion", version);
}

std::optional<qint32> UsbRadioDll::AttachedRadios(qint32 *count)
{
    return call<V7wLib_IntPtrFn>("V7wLib_AttachedRadios", count);
}

std::optional<qint32> UsbRadioDll::AttachedRadioIds(qint32 *ids, qint32 sizeInBytes)
{
    return call<V7wLib_IntPtrSizeFn>("V7wLib_AttachedRadioIds", ids, sizeInBytes);
}

std::optional<qint32> UsbRadioDll::SelRadio(qint32 index)
{
    return call<V7wLib_IndexFn>("V7wLib_SelRadio", index);
}

std::optional<qint32> UsbRadioDll::EnumerateRadio(void *record, qint32 recordSize)
{
    return call<V7wLib_RecordFn>("V7wLib_EnumerateRadio", record, recordSize);
}

std::optional<qint32> UsbRadioDll::EnumerateRadioId(qint32 radioId, void *record, qint32 recordSize)
{
    return call<V7wLib_RecordIdFn>("V7wLib_EnumerateRadioId", radioId, record, recordSize);
}

std::optional<qint32> UsbRadioDll::SendData(const quint8 *data, qint32 count)
{
    return call<V7wLib_SendFn>("V7wLib_SendData", data, count);
}

std::optional<qint32> UsbRadioDll::NewDataAvailable(qint32 *count)
{
    return call<V7wLib_IntPtrFn>("V7wLib_NewDataAvailable", count);
}

std::optional<qint32> UsbRadioDll::ReceiveData(quint8 *buffer, qint32 count)
{
    return call<V7wLib_ReceiveFn>("V7wLib_ReceiveData", buffer, count);
}

std::optional<qint32> UsbRadioDll::GetRegister(qint32 registerNumber, qint32 *value)
{
    return call<V7wLib_GetRegisterFn>("V7wLib_GetRegister", registerNumber, value);
}

std::optional<qint32> UsbRadioDll::SetRegister(qint32 registerNumber, qint32 value)
{
    return call<V7wLib_SetRegisterFn>("V7wLib_SetRegister", registerNumber, value);
}
