/*
 * Turns the raw calls of UsbRadioApi into the operations the program uses: counting, describing
 * and selecting radios, moving bytes and setting the converter's baudrate. The library's answers
 * come in two layers, an empty optional when a call could not be made and a negative code when it
 * was refused, and most methods fold both into a plain number or an empty entry. Sending and
 * receiving count the radios first and do not touch the data calls when there are none. usbConnect
 * ties the parts together: it initialises, selects, reads the device type and then sets the
 * baudrate.
 */
#include "modSarn.h"

#include "AnsiCodec.h"
#include "ProgramTitle.h"
#include "UsbRadioDll.h"
#include "modDebugOutput.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace {

// Both text fields fit in the record at full length: the serial number takes bytes 12 to 266 and
// the name bytes 272 to 526 of 528. Keep this true when changing an offset or kTextMax, since
// recordText does not check it.
constexpr int kRadioRecordSize = 528;
constexpr int kDeviceTypeOffset = 6;
constexpr int kSerialOffset = 12;
constexpr int kNameOffset = 272;
constexpr int kTextMax = 255;
constexpr qint32 kBaudRegister = 1;

// Stand in for a library answer when usbDeviceCount cannot make its call. Both are also in the
// table below, so usbErrorText can describe them.
constexpr qint32 kDriverLoadFailed = -9996;
constexpr qint32 kInvalidFunction = -9988;

struct CodeText
{
    qint32 code;
    const char *text;
};

constexpr CodeText kCodeTexts[] = {
    {-9999, "radio already open"},
    {-9998, "buffer too small"},
    {-9997, "unexpected error"},
    {-9996, "failed to load radio bus driver"},
    {-9995, "driver version mismatch"},
    {-9994, "wrong mode"},
    {-9993, "invalid antenna"},
    {-9992, "invalid handle"},
    {-9991, "invalid parameter"},
    {-9990, "no such radio"},
    {-9989, "initialization error"},
    {-9988, "invalid function"},
    {-9987, "operation cancelled"},
    {-9986, "out of memory"},
    {-9985, "radio busy"},
    {-9984, "radio module error"},
    {-9983, "radio not present"},
    {-9982, "function not allowed"},
    {-9981, "radio not responding"},
    {-9980, "nonvolatile init failed"},
    {-9979, "out of bounds"},
    {-9978, "nonvolatile write failed"},
    {-9977, "receive overflow"},
    {-9976, "device error"},
};

// A text field of a radio record: at most 255 bytes, up to the first zero.
QString recordText(const std::array<quint8, kRadioRecordSize> &record, int offset)
{
    const char *start = reinterpret_cast<const char *>(record.data() + offset);
    return ansi::toText(QByteArrayView(start, qstrnlen(start, kTextMax)));
}

qint16 recordDeviceType(const std::array<quint8, kRadioRecordSize> &record)
{
    // Read byte by byte as little-endian, so neither the host's byte order nor the alignment of
    // the field matters.
    return qFromLittleEndian<qint16>(record.data() + kDeviceTypeOffset);
}

} // namespace

modSarn::modSarn(UsbRadioApi &library, modDebugOutput *trace)
    : m_library(library)
    , m_trace(trace)
{}

modSarn::ErrorLinesPresenter modSarn::defaultErrorLines()
{
    return [](const QString &title, const QStringList &lines) {
        // The first line is set off by a blank one: A and B give "A", an empty line and "B".
        // value(0) yields an empty text for an empty list, where an index would fail.
        QString text = lines.value(0) + QStringLiteral("\r\n");
        for (qsizetype i = 1; i < lines.size(); ++i)
            text += QStringLiteral("\r\n") + lines[i];
        MsgBox::defaultPresenter()(text, programTitle() + QStringLiteral(": ") + title,
                                   MsgBox::OkOnly | MsgBox::Information);
    };
}

template <typename... Values>
void modSarn::trace(const QString &text, const Values &...values)
{
    // Adds a backslash and the letter n, not a line feed; the direct debugPrint in
    // readUsbDeviceType passes a real one.
    if (m_trace && m_trace->debugOutputEnabled)
        m_trace->debugPrintF(text + QStringLiteral("\\n"), values...);
}

void modSarn::showCallError(const QString &procedure)
{
    // Gives for instance "Error 48 (Error in loading DLL) in usbDeviceCount(modUSB)". The last two
    // texts are filled in by one arg call, so a percent sign in the description is not taken for a
    // placeholder.
    const UsbRadioApi::CallError error = m_library.lastError();
    msgBox(QStringLiteral("Error %1 (%2) in %3(modUSB)")
               .arg(error.number)
               .arg(error.description, procedure),
           QString(), MsgBox::OkOnly);
}

bool modSarn::usbInit()
{
    trace(QStringLiteral("USB try <init>"));
    // Only a call that could not be made counts as failure. A negative answer from Init still
    // returns true.
    if (!m_library.Init())
        return false;
    trace(QStringLiteral("USB DLLs seem to exist"));
    m_usbLastAttachResult = 0;
    return true;
}

QString modSarn::usbLibVersion()
{
    qint32 version[3] = {0, 0, 0};
    if (!m_library.GetVersion(version))
        return QStringLiteral("?.?.?");
    return QStringLiteral("%1.%2.%3").arg(version[0]).arg(version[1]).arg(version[2]);
}

qint32 modSarn::usbLibVersionNumber()
{
    qint32 version[3] = {0, 0, 0};
    if (!m_library.GetVersion(version))
        return 0;
    // Version 1.0.4 becomes 104, the number usbConnect compares with. A failed call gives 0 and so
    // ranks below every such limit.
    return version[0] * 100 + version[1] * 10 + version[2];
}

// Returns the number of radios and keeps the library's answer in m_usbLastAttachResult. The count
// is clamped before it is narrowed: 70000 would otherwise turn into 4464. When the call cannot be
// made a message box appears, also for the send and receive methods that begin with this check.
qint16 modSarn::usbDeviceCount()
{
    trace(QStringLiteral("USB attachedRadios"));
    qint32 count = 0;
    const std::optional<qint32> result = m_library.AttachedRadios(&count);
    if (!result) {
        // A library that cannot be called has no radio to offer; the code
        // tells the connect flow why.
        m_usbLastAttachResult = m_library.lastError().number == UsbRadioDll::kEntryPointNotFound
                                    ? kInvalidFunction
                                    : kDriverLoadFailed;
        showCallError(QStringLiteral("usbDeviceCount"));
        return 0;
    }
    m_usbLastAttachResult = *result;
    trace(QStringLiteral("numRadios=%1"), count);
    trace(QStringLiteral("attachedRadios returned %1"), *result);
    // A nonsense count must not wrap into a count of radios.
    return static_cast<qint16>(
        std::clamp<qint32>(count, std::numeric_limits<qint16>::min(), kMaxDeviceCount));
}

qint32 modSarn::usbConnect(qint32 index)
{
    trace(QStringLiteral("usbConnect deciveNo %1"), index);
    // The type belongs to the radio selected last; whatever happens below,
    // the previous radio's type no longer applies.
    m_usbDeviceType = 0;
    if (!m_library.Init())
        return kCallFailed;
    // Selected twice; the second answer counts.
    std::optional<qint32> result = m_library.SelRadio(index);
    // The second call is made only if the first could be made at all; a refusal by the first does
    // not stop it.
    if (result)
        result = m_library.SelRadio(index);
    if (!result)
        return kCallFailed;
    trace(QStringLiteral("SelRadio returned %1"), *result);
    // Only 0 counts as selected. The outcome of setting the baudrate is not passed on: that step
    // shows its own message and usbConnect still returns 0.
    if (*result == 0) {
        if (usbLibVersionNumber() > 104)
            readUsbDeviceType();
        setUsbConverterBaudrate(busBaudRate ? busBaudRate() : 9600);
    }
    return *result;
}

void modSarn::usbDisConnect()
{
    trace(QStringLiteral("USB calling <close>"));
    if (!m_library.Close())
        showCallError(QStringLiteral("usbDisConnect"));
}

qint32 modSarn::usbBytesAvailable()
{
    // No radio, a call that could not be made and a negative answer all read as 0 bytes waiting.
    if (usbDeviceCount() < 1)
        return 0;
    qint32 count = 0;
    const std::optional<qint32> result = m_library.NewDataAvailable(&count);
    return result && *result >= 0 ? qMax<qint32>(count, 0) : 0;
}

// Returns the number of bytes copied, or a negative value on failure. With no radio the buffer is
// left untouched; after a failed read it still has `count` bytes that are not received data, so
// check the result before using it. Asking for 10 and getting 4 leaves a buffer of 4.
qint32 modSarn::usbReceive(QByteArray &buffer, qint32 count)
{
    if (usbDeviceCount() < 1)
        return -1;
    count = qMax<qint32>(count, 0);
    // The library writes `count` bytes; the buffer holds them whatever size
    // the caller gave it.
    buffer.resize(count);
    const qint32 result =
        m_library.ReceiveData(reinterpret_cast<quint8 *>(buffer.data()), count).value_or(-1);
    // The library's result is the number of bytes it copied. Fewer than asked
    // for happens when the link went down between the two calls; the rest of
    // the buffer was never written and must not pass for received bytes.
    if (result >= 0 && result < count)
        buffer.truncate(result);
    return result;
}

// Reports a failure only through its result, while usbSend also shows a message.
qint32 modSarn::usbSendByte(quint8 byte)
{
    const quint8 one[1] = {byte};
    if (usbDeviceCount() < 1)
        return -1;
    return m_library.SendData(one, 1).value_or(-1);
}

qint32 modSarn::usbSend(const QByteArray &bytes)
{
    // Starts as a failure, so a missing radio leads to the same message as a transmission that
    // went wrong.
    qint32 result = -1;
    if (usbDeviceCount() > 0)
        result = m_library
                     .SendData(reinterpret_cast<const quint8 *>(bytes.constData()),
                               static_cast<qint32>(bytes.size()))
                     .value_or(-1);
    if (result < 0)
        msgBox(QStringLiteral("Transmission failure :\r\nSendRawData returned ") +
                   usbErrorText(result),
               programTitle() + QStringLiteral(" : USB error"), MsgBox::Critical);
    return result;
}

// Gives "-9983 radio not present" for a code in the table. Any other code, such as the -1 used
// here for a call that could not be made, is followed by a blank and no text.
QString modSarn::usbErrorText(qint32 code)
{
    QString text;
    for (const CodeText &entry : kCodeTexts)
        if (entry.code == code)
            text = QLatin1String(entry.text);
    return QString::number(code) + QLatin1Char(' ') + text;
}

qint32 modSarn::usbGetRegister(qint32 registerNumber, qint32 &value)
{
    return m_library.GetRegister(registerNumber, &value).value_or(-1);
}

qint32 modSarn::usbSetRegister(qint32 registerNumber, qint32 value)
{
    return m_library.SetRegister(registerNumber, value).value_or(-1);
}

// EnumerateRadio takes no index, so usbConnect calls this only after SelRadio. Each early return
// leaves the type at the 0 that usbConnect has just set.
void modSarn::readUsbDeviceType()
{
    if (usbDeviceCount() < 1)
        return;
    std::array<quint8, kRadioRecordSize> record{};
    const std::optional<qint32> result = m_library.EnumerateRadio(record.data(), kRadioRecordSize);
    if (!result)
        return;
    if (*result < 0) {
        trace(QStringLiteral("V7wLib_enumerateRadio returned ") + usbErrorText(*result));
        return;
    }
    m_usbDeviceType = recordDeviceType(record);
    trace(QStringLiteral("usb-device-id %1"), m_usbDeviceType);
    if (m_trace && m_trace->debugOutputEnabled)
        m_trace->debugPrint(recordText(record, kNameOffset) + QLatin1Char('\n'));
}

// Writes the baudrate register, reads it back and compares. A return of 0 means either that the
// value was confirmed or that there was nothing to set, because the connection is not USB or the
// device is no such converter.
qint32 modSarn::setUsbConverterBaudrate(qint32 baud)
{
    const int type = connectionType ? connectionType() : 0;
    if (type != kConnectionTypeUsb || !isUsbBaudConverter())
        return 0;
    qint32 result = usbSetRegister(kBaudRegister, baud);
    if (result < 0) {
        showConverterBaudError(baud, result);
        return result;
    }
    qint32 value = 0;
    result = usbGetRegister(kBaudRegister, value);
    if (result < 0) {
        showConverterBaudError(baud, result);
        return result;
    }
    // An accepted write is not enough: asked for 9600 and reading back 4800, the method shows both
    // numbers and returns -1.
    if (value == baud)
        return 0;
    showConverterBaudMismatch(baud, value);
    return -1;
}

void modSarn::showConverterBaudError(qint32 baud, qint32 result)
{
    showErrorLines(QStringLiteral("Failed to set baudrate"),
                   {QStringLiteral("Failed to set converter baudrate to %1 bps.").arg(baud),
                    QStringLiteral("return code : ") + usbErrorText(result)});
}

void modSarn::showConverterBaudMismatch(qint32 baud, qint32 value)
{
    showErrorLines(QStringLiteral("Failed to set baudrate"),
                   {QStringLiteral("Failed to set converter baudrate to %1 bps.").arg(baud),
                    QStringLiteral("The converter reports its baudrate as %1 bps.").arg(value)});
}

// Works in two steps, from the index to a radio id and from the id to its record. A failure in
// either gives an empty entry and at most a trace line, never a message box.
UsbRadioEntry modSarn::usbRadioInfo(qint16 index)
{
    std::array<qint32, kMaxRadioIds> ids{};
    // The size is passed in bytes, four per id, while the answer counts ids. With an answer of 2,
    // only index 0 and 1 get past the check below.
    const std::optional<qint32> n =
        m_library.AttachedRadioIds(ids.data(), static_cast<qint32>(sizeof(qint32) * ids.size()));
    if (!n)
        return {};
    if (*n < 0) {
        trace(QStringLiteral("V7wLib_getRadioIds returned ") + usbErrorText(*n));
        return {};
    }
    // Only ids the list can hold are read; a larger count is not believed.
    if (*n < 1 || *n > kMaxRadioIds || index < 0 || index >= *n)
        return {};
    std::array<quint8, kRadioRecordSize> record{};
    const std::optional<qint32> result =
        m_library.EnumerateRadioId(qFromLittleEndian<qint32>(&ids[static_cast<size_t>(index)]),
                                   record.data(), kRadioRecordSize);
    if (!result)
        return {};
    if (*result < 0) {
        trace(QStringLiteral("V7wLib_getRadioInfos returned ") + usbErrorText(*result));
        return {};
    }
    UsbRadioEntry entry{recordText(record, kSerialOffset), recordText(record, kNameOffset)};
    trace(QStringLiteral("usb-device-id %1-%2-%3"), recordDeviceType(record), entry.serialNumber,
          entry.name);
    return entry;
}
