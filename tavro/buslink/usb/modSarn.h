#pragma once

#include "MsgBox.h"
#include "UsbRadioApi.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class modDebugOutput;

// Serial number and name of one attached radio, as the connect dialog lists
// it; both empty when nothing could be read.
struct UsbRadioEntry
{
    QString serialNumber;
    QString name;
};

// The one way into the USB radio library. Each operation wraps one library
// call; every data transfer asks for the number of attached radios first, so
// an unplugged radio stops the transfer at once. Result codes become texts
// through usbErrorText. When the selected radio is the USB-to-serial
// converter, its baud rate follows the bus baud rate.
//
// One instance, owned by the application and handed to the bus control's USB
// transport, the connect flow and dialog, the detection scans and the reset
// procedure. It runs on the UI thread; each library call blocks until the
// library returns.
class modSarn
{
public:
    static constexpr qint32 kConverterDeviceType = 8442;
    static constexpr qint32 kConnectionTypeUsb = 4;
    // usbConnect's result when a call could not be made.
    static constexpr qint32 kCallFailed = -111;
    // Device counts above this are cut to it.
    static constexpr qint16 kMaxDeviceCount = 1000;
    // The id list holds this many radios.
    static constexpr int kMaxRadioIds = 50;

    // Shows the error window: a title and its lines, the first line set off
    // from the others.
    using ErrorLinesPresenter = std::function<void(const QString &title, const QStringList &lines)>;

    explicit modSarn(UsbRadioApi &library, modDebugOutput *trace = nullptr);

    // What the operations read of the program around them; unset they read as
    // "no connection type" and 9600.
    std::function<int()> connectionType;
    std::function<qint32()> busBaudRate;
    // Where message boxes and the error window go (tests catch them here).
    MsgBox::Presenter msgBox = MsgBox::defaultPresenter();
    ErrorLinesPresenter showErrorLines = defaultErrorLines();

    // True when the library could be called.
    bool usbInit();
    // "major.minor.build", "?.?.?" when the call fails.
    QString usbLibVersion();
    // major * 100 + minor * 10 + build, 0 when the call fails.
    qint32 usbLibVersionNumber();
    // Radios attached now, at most kMaxDeviceCount. A call that cannot be
    // made is shown and counts no radio; usbLastAttachResult then holds the
    // code of the failure.
    qint16 usbDeviceCount();
    qint32 usbLastAttachResult() const { return m_usbLastAttachResult; }

    // Selects the radio at `index` among the attached ones: 0 or a library
    // code, kCallFailed when a call could not be made. Shows nothing.
    qint32 usbConnect(qint32 index);
    // Closes the library.
    void usbDisConnect();

    // Received bytes waiting; 0 when none, no radio or a failure.
    qint32 usbBytesAvailable();
    // Reads `count` bytes into `buffer` (sized to `count` here, and cut to
    // what the library copied when that is less): the library's result, -1
    // when no radio is attached or the call fails.
    qint32 usbReceive(QByteArray &buffer, qint32 count);
    // Sends one byte: the library's result, -1 when no radio is attached or
    // the call fails. Shows nothing.
    qint32 usbSendByte(quint8 byte);
    // Sends the bytes: the library's result, -1 when nothing could be sent; a
    // negative result is shown in a "USB error" box.
    qint32 usbSend(const QByteArray &bytes);

    // "<code> <text>"; the text is empty for a code the library does not name.
    static QString usbErrorText(qint32 code);

    // The library's result, -1 when the call cannot be made.
    qint32 usbGetRegister(qint32 registerNumber, qint32 &value);
    qint32 usbSetRegister(qint32 registerNumber, qint32 value);

    // Reads the device type of the selected radio into usbDeviceType.
    void readUsbDeviceType();
    qint32 usbDeviceType() const { return m_usbDeviceType; }
    bool isUsbBaudConverter() const { return m_usbDeviceType == kConverterDeviceType; }
    // On a USB connection through the converter: sets its baud rate and reads
    // it back. 0 when done or not needed; otherwise the failure has been
    // shown and the result is not 0.
    qint32 setUsbConverterBaudrate(qint32 baud);

    // Serial number and name of the radio at `index` of the id list.
    UsbRadioEntry usbRadioInfo(qint16 index);

    static ErrorLinesPresenter defaultErrorLines();

private:
    template <typename... Values>
    void trace(const QString &text, const Values &...values);
    void showCallError(const QString &procedure);
    void showConverterBaudError(qint32 baud, qint32 result);
    void showConverterBaudMismatch(qint32 baud, qint32 value);

    UsbRadioApi &m_library;
    modDebugOutput *m_trace;
    qint32 m_usbLastAttachResult = 0;
    qint32 m_usbDeviceType = 0;
};
