/*
 * Stands in for the USB radio library so that tests can script its answers and inspect what was
 * asked of it. Each library call first passes through can(), which logs it and decides whether it
 * can be made; if not, the caller gets nullopt and finds the reason in lastError(). Otherwise the
 * answer comes from the public fields, which a test sets beforehand. Results and output values are
 * mostly separate fields, so a test can combine a failing result with valid data. Only the
 * register keeps state between calls: a successful SetRegister changes what GetRegister reports.
 */
#pragma once

#include "UsbRadioApi.h"
#include "UsbRadioDll.h"

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <cstring>

// A USB radio library whose every answer the test sets, and which records the
// calls made to it. A call listed in `missing` (or every call, while
// `loadable` is false) cannot be made.
class FakeUsbLibrary : public UsbRadioApi
{
public:
    bool loadable = true;
    QSet<QString> missing;
    QStringList calls;

    qint32 version[3] = {1, 0, 7};
    // Independent of `ids`, so a test can report a count that disagrees with the list; setRadios()
    // makes them agree.
    qint32 attachedCount = 0;
    qint32 attachedResult = 0;
    QList<qint32> ids; // written up to the caller's size
    qint32 idsResult = 0;
    QMap<qint32, QByteArray> records; // by radio id; 528 bytes each
    QByteArray selectedRecord;
    qint32 enumerateResult = 0;
    qint32 selResult = 0;
    qint32 sendResult = 0;
    qint32 availableCount = 0;
    qint32 availableResult = 0;
    qint32 receiveResult = 0;
    QByteArray receiveBytes;
    // Register 1 of the converter: what a write stores, what a read reports.
    qint32 setRegisterResult = 0;
    qint32 getRegisterResult = 0;
    qint32 registerValue = 0;
    // When set, GetRegister reports reportedRate instead of the value last written, like a
    // converter that did not take over the rate.
    bool reportOtherRate = false;
    qint32 reportedRate = 0;
    QByteArray sent;

    // Builds a 528-byte record: the type in bytes 6 and 7, low byte first, the serial number from
    // 12 and the name from 272. Type 0x0102 gives 0x02, then 0x01. Longer texts are cut at 260 and
    // 256 bytes, so the serial ends before 272 and the name at 528; shorter ones are followed by
    // zeros.
    static QByteArray record(qint16 deviceType, const QByteArray &serial, const QByteArray &name)
    {
        QByteArray r(528, '\0');
        r[6] = static_cast<char>(deviceType & 0xFF);
        r[7] = static_cast<char>((deviceType >> 8) & 0xFF);
        std::memcpy(r.data() + 12, serial.constData(), qMin<qsizetype>(serial.size(), 260));
        std::memcpy(r.data() + 272, name.constData(), qMin<qsizetype>(name.size(), 256));
        return r;
    }

    // Radios with ids 100, 101, ... and their records.
    void setRadios(const QList<QPair<QByteArray, QByteArray>> &radios, qint16 type = 1)
    {
        ids.clear();
        records.clear();
        for (const auto &r : radios) {
            // Taken from the size before the append, so the first radio gets 100 and the second
            // 101.
            const qint32 id = 100 + static_cast<qint32>(ids.size());
            ids.append(id);
            records[id] = record(type, r.first, r.second);
        }
        attachedCount = static_cast<qint32>(ids.size());
        idsResult = attachedCount;
    }

    std::optional<qint32> Init() override { return made("Init", 0); }
    std::optional<qint32> Close() override { return made("Close", 0); }
    std::optional<qint32> GetVersion(qint32 *v) override
    {
        if (!can("GetVersion"))
            return std::nullopt;
        // Copies all three numbers, so the caller's array must have room for three qint32 values.
        std::memcpy(v, version, sizeof version);
        return 0;
    }
    std::optional<qint32> AttachedRadios(qint32 *count) override
    {
        if (!can("AttachedRadios"))
            return std::nullopt;
        *count = attachedCount;
        return attachedResult;
    }
    std::optional<qint32> AttachedRadioIds(qint32 *out, qint32 sizeInBytes) override
    {
        if (!can("AttachedRadioIds"))
            return std::nullopt;
        // The size is in bytes and an id takes four: with 8 bytes only two of three ids are
        // written. The return value is idsResult, whatever number was copied.
        for (qsizetype i = 0; i < ids.size() && i < sizeInBytes / 4; ++i)
            out[i] = ids[i];
        return idsResult;
    }
    std::optional<qint32> SelRadio(qint32 index) override
    {
        return made(QStringLiteral("SelRadio %1").arg(index), selResult);
    }
    std::optional<qint32> EnumerateRadio(void *record, qint32 size) override
    {
        if (!can("EnumerateRadio"))
            return std::nullopt;
        // A record larger than the caller's buffer is not copied at all, yet enumerateResult is
        // still returned. The record is the one the test set; SelRadio does not change it.
        if (enumerateResult >= 0 && size >= selectedRecord.size())
            std::memcpy(record, selectedRecord.constData(), selectedRecord.size());
        return enumerateResult;
    }
    std::optional<qint32> EnumerateRadioId(qint32 id, void *record, qint32 size) override
    {
        if (!can(QStringLiteral("EnumerateRadioId %1").arg(id)))
            return std::nullopt;
        // An id without a record gives a negative result and leaves the caller's buffer untouched.
        // This differs from nullopt, which means the call could not be made.
        if (!records.contains(id))
            return -9990;
        std::memcpy(record, records[id].constData(), qMin<qint32>(size, 528));
        return 0;
    }
    std::optional<qint32> SendData(const quint8 *data, qint32 count) override
    {
        if (!can(QStringLiteral("SendData %1").arg(count)))
            return std::nullopt;
        // The bytes are kept even when sendResult reports a failure, and successive calls add up
        // in `sent`.
        sent.append(reinterpret_cast<const char *>(data), count);
        return sendResult;
    }
    std::optional<qint32> NewDataAvailable(qint32 *count) override
    {
        if (!can("NewDataAvailable"))
            return std::nullopt;
        *count = availableCount;
        return availableResult;
    }
    std::optional<qint32> ReceiveData(quint8 *buffer, qint32 count) override
    {
        if (!can(QStringLiteral("ReceiveData %1").arg(count)))
            return std::nullopt;
        // Copies no more than the test supplied and does not use the bytes up: a second call
        // delivers the same ones again.
        std::memcpy(buffer, receiveBytes.constData(), qMin<qsizetype>(count, receiveBytes.size()));
        return receiveResult;
    }
    std::optional<qint32> GetRegister(qint32 number, qint32 *value) override
    {
        if (!can(QStringLiteral("GetRegister %1").arg(number)))
            return std::nullopt;
        *value = reportOtherRate ? reportedRate : registerValue;
        return getRegisterResult;
    }
    std::optional<qint32> SetRegister(qint32 number, qint32 value) override
    {
        if (!can(QStringLiteral("SetRegister %1 %2").arg(number).arg(value)))
            return std::nullopt;
        // A negative result leaves the old value in place, so a later read shows that the write
        // had no effect. The register number is only logged; all numbers share this one value.
        if (setRegisterResult >= 0)
            registerValue = value;
        return setRegisterResult;
    }
    CallError lastError() const override { return m_error; }

private:
    bool can(const QString &call)
    {
        // Logged before the checks, so calls that could not be made appear in `calls` too, with
        // their arguments.
        calls.append(call);
        // The name is the part before the first space: "SelRadio 2" is looked up as "SelRadio", so
        // `missing` holds bare names.
        const QString name = call.section(QLatin1Char(' '), 0, 0);
        // Checked first, so the loading error wins over a missing entry point.
        if (!loadable) {
            m_error = {UsbRadioDll::kErrorLoadingLibrary, QStringLiteral("Error in loading DLL")};
            return false;
        }
        if (missing.contains(name)) {
            m_error = {UsbRadioDll::kEntryPointNotFound,
                       QStringLiteral("Can't find DLL entry point V7wLib_%1").arg(name)};
            return false;
        }
        return true;
    }
    std::optional<qint32> made(const QString &call, qint32 result)
    {
        if (!can(call))
            return std::nullopt;
        return result;
    }

    // Holds the latest failure from can(); a later call that succeeds does not clear it.
    CallError m_error;
};
