#pragma once

#include "UsbRadioApi.h"

#include <QStringList>

#include <V7wLib.h>

// The USB radio library, loaded with dlopen by its name at the first call and
// kept loaded; a library that does not load is tried again at the next call.
// Each entry point is looked up by name when it is first called.
class UsbRadioDll : public UsbRadioApi
{
public:
    // Error numbers of a call that could not be made.
    static constexpr int kErrorLoadingLibrary = 48;
    static constexpr int kEntryPointNotFound = 453;

    // Where the library is looked for (V7wLibLocate.h): the program folder
    // only.
    static QStringList defaultCandidates();

    explicit UsbRadioDll(QStringList candidates = defaultCandidates());
    ~UsbRadioDll() override;
    UsbRadioDll(const UsbRadioDll &) = delete;
    UsbRadioDll &operator=(const UsbRadioDll &) = delete;

    bool isLoaded() const { return m_handle != nullptr; }
    // The file that was loaded (empty until then).
    QString loadedFrom() const { return m_loadedFrom; }

    std::optional<qint32> Init() override;
    std::optional<qint32> Close() override;
    std::optional<qint32> GetVersion(qint32 *version) override;
    std::optional<qint32> AttachedRadios(qint32 *count) override;
    std::optional<qint32> AttachedRadioIds(qint32 *ids, qint32 sizeInBytes) override;
    std::optional<qint32> SelRadio(qint32 index) override;
    std::optional<qint32> EnumerateRadio(void *record, qint32 recordSize) override;
    std::optional<qint32> EnumerateRadioId(qint32 radioId, void *record,
                                           qint32 recordSize) override;
    std::optional<qint32> SendData(const quint8 *data, qint32 count) override;
    std::optional<qint32> NewDataAvailable(qint32 *count) override;
    std::optional<qint32> ReceiveData(quint8 *buffer, qint32 count) override;
    std::optional<qint32> GetRegister(qint32 registerNumber, qint32 *value) override;
    std::optional<qint32> SetRegister(qint32 registerNumber, qint32 value) override;
    CallError lastError() const override { return m_lastError; }

private:
    // The entry point's address, or null with lastError set.
    void *resolve(const char *name);
    template <typename Fn, typename... Args>
    std::optional<qint32> call(const char *name, Args... args);

    QStringList m_candidates;
    void *m_handle = nullptr;
    QString m_loadedFrom;
    CallError m_lastError;
};
