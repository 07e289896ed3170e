#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// The calls Tavro makes into the USB radio library, one per entry point, with
// the entry point's arguments. A call that could not be made at all (the
// library does not load, the entry point is missing) gives no result; why is
// in lastError(), as an error number and its description. A negative result
// of a call that was made is a library result code, not such a failure.
//
// UsbRadioDll is the real library; tests hand modSarn fakes.
class UsbRadioApi
{
public:
    struct CallError
    {
        int number = 0;
        QString description;
    };

    virtual ~UsbRadioApi() = default;

    virtual std::optional<qint32> Init() = 0;
    virtual std::optional<qint32> Close() = 0;
    virtual std::optional<qint32> GetVersion(qint32 *version) = 0;
    virtual std::optional<qint32> AttachedRadios(qint32 *count) = 0;
    virtual std::optional<qint32> AttachedRadioIds(qint32 *ids, qint32 sizeInBytes) = 0;
    virtual std::optional<qint32> SelRadio(qint32 index) = 0;
    virtual std::optional<qint32> EnumerateRadio(void *record, qint32 recordSize) = 0;
    virtual std::optional<qint32> EnumerateRadioId(qint32 radioId, void *record,
                                                   qint32 recordSize) = 0;
    virtual std::optional<qint32> SendData(const quint8 *data, qint32 count) = 0;
    virtual std::optional<qint32> NewDataAvailable(qint32 *count) = 0;
    virtual std::optional<qint32> ReceiveData(quint8 *buffer, qint32 count) = 0;
    virtual std::optional<qint32> GetRegister(qint32 registerNumber, qint32 *value) = 0;
    virtual std::optional<qint32> SetRegister(qint32 registerNumber, qint32 value) = 0;

    // The reason of the last call that could not be made.
    virtual CallError lastError() const = 0;
};
