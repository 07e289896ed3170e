/*
 * Checks modSarn against a fake radio library whose counts, result codes and records are set by
 * hand. Calls go from modSarn to the fake, which notes them in lib.calls; what comes back is seen
 * in return values, message boxes, error windows and the trace. The fake keeps its settings from
 * one step to the next within a test, so the order of steps counts, and lists such as calls and
 * boxes grow until they are cleared.
 */
#include "modSarn.h"
#include "FakeUsbLibrary.h"
#include "modDebugOutput.h"

#include <gtest/gtest.h>

namespace {

// Keeps the arguments of one message box, so that text, title and style can be checked after the
// call.
struct Box
{
    QString text;
    QString title;
    int style = 0;
};

// Error windows are kept apart from boxes because a refused baud rate is reported here, line by
// line, while failed transfers go to a box.
struct ErrorWindow
{
    QString title;
    QStringList lines;
};

// modSarn on a fake library, with its boxes, error windows and trace caught.
struct SarnFixture : ::testing::Test
{
    // The library and the trace are declared before sarn, which is built on both, and so they also
    // outlive it.
    FakeUsbLibrary lib;
    QByteArray traced;
    modDebugOutput trace{QStringLiteral("tavro"), [this](const QByteArray &b) { traced += b; }};
    modSarn sarn{lib, &trace};
    QList<Box> boxes;
    QList<ErrorWindow> errorWindows;
    int connectionType = 4;
    qint32 busBaud = 9600;

    SarnFixture()
    {
        // Some failures show in the trace alone, such as a device type that cannot be read, so it
        // is switched on for each test.
        trace.debugOutputEnabled = true;
        sarn.msgBox = [this](const QString &text, const QString &title, int style) {
            boxes.append({text, title, style});
            return 1;
        };
        sarn.showErrorLines = [this](const QString &title, const QStringList &lines) {
            errorWindows.append({title, lines});
        };
        // Both values are asked for at the time of a call; a test changes the fields to switch
        // between a USB connection (4) and another type.
        sarn.connectionType = [this] { return connectionType; };
        sarn.busBaudRate = [this] { return busBaud; };
    }

    // A converter selected, as after a connect with library version 1.0.5.
    void selectConverter()
    {
        lib.attachedCount = 1;
        lib.version[2] = 5;
        lib.selectedRecord = FakeUsbLibrary::record(8442, "C1", "Converter");
        // With type 4 the connect would already set a rate and leave register calls behind.
        connectionType = 1; // no rate set during the connect
        ASSERT_EQ(sarn.usbConnect(0), 0);
        ASSERT_TRUE(sarn.isUsbBaudConverter());
        connectionType = 4;
        // The calls of the connect are dropped, so a test can compare the whole list with what its
        // own step caused.
        lib.calls.clear();
    }
};

} // namespace

TEST(modSarnText, ResultCodesMapToTheirTexts)
{
    const QStringList texts = {"radio already open",
                               "buffer too small",
                               "unexpected error",
                               "failed to load radio bus driver",
                               "driver version mismatch",
                               "wrong mode",
                               "invalid antenna",
                               "invalid handle",
                               "invalid parameter",
                               "no such radio",
                               "initialization error",
                               "invalid function",
                               "operation cancelled",
                               "out of memory",
                               "radio busy",
                               "radio module error",
                               "radio not present",
                               "function not allowed",
                               "radio not responding",
                               "nonvolatile init failed",
                               "out of bounds",
                               "nonvolatile write failed",
                               "receive overflow",
                               "device error"};
    for (int i = 0; i < texts.size(); ++i) {
        // The table runs without gaps from -9999 upwards: i = 16 gives -9983, "radio not present",
        // and the last entry, i = 23, gives -9976.
        const qint32 code = -9999 + i;
        EXPECT_EQ(modSarn::usbErrorText(code), QString::number(code) + " " + texts[i]);
    }
    EXPECT_EQ(modSarn::usbErrorText(-1), "-1 ");
    // -9975 and -10000 lie just outside the table. Such codes keep their number and the space
    // after it, with no text.
    EXPECT_EQ(modSarn::usbErrorText(-9975), "-9975 ");
    EXPECT_EQ(modSarn::usbErrorText(-10000), "-10000 ");
    EXPECT_EQ(modSarn::usbErrorText(0), "0 ");
}

TEST_F(SarnFixture, InitAndVersion)
{
    EXPECT_TRUE(sarn.usbInit());
    EXPECT_EQ(sarn.usbLibVersion(), "1.0.7");
    EXPECT_EQ(sarn.usbLibVersionNumber(), 107);
    // Version 0.10.5 gives 105, the same as 1.0.5, which fits weights of 100, 10 and 1: 0 * 100 +
    // 10 * 10 + 5.
    lib.version[0] = 0;
    lib.version[1] = 10;
    lib.version[2] = 5;
    EXPECT_EQ(sarn.usbLibVersionNumber(), 105); // no further checks
    EXPECT_TRUE(traced.contains("tavro: USB try <init>\ntavro: USB DLLs seem to exist\n"));

    lib.loadable = false;
    EXPECT_FALSE(sarn.usbInit());
    // Without a library the version is still answered, with question marks as text and 0 as
    // number, and no box appears.
    EXPECT_EQ(sarn.usbLibVersion(), "?.?.?");
    EXPECT_EQ(sarn.usbLibVersionNumber(), 0);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(SarnFixture, DeviceCountIsCutAndAskedEveryTime)
{
    lib.attachedCount = 5000;
    // 1000 is the upper limit of the count; the 5000 reported by the library is cut to it.
    EXPECT_EQ(sarn.usbDeviceCount(), 1000);
    lib.attachedCount = 3;
    lib.attachedResult = -9983;
    EXPECT_EQ(sarn.usbDeviceCount(), 3); // the count as written, whatever the result
    EXPECT_EQ(sarn.usbLastAttachResult(), -9983);
    // Two counts made two library calls, so the value is not kept from the first.
    EXPECT_EQ(lib.calls.count("AttachedRadios"), 2);
    EXPECT_TRUE(traced.contains("numRadios=3\n"));
    EXPECT_TRUE(traced.contains("attachedRadios returned -9983\n"));
    // A nonsense count never wraps into radios.
    lib.attachedCount = -65535;
    // Cut to 16 bits, -65535 would become 1 and pass for one radio.
    EXPECT_LT(sarn.usbDeviceCount(), 1);
    // The init clears the result of the last count, which was -9983 until here.
    sarn.usbInit();
    EXPECT_EQ(sarn.usbLastAttachResult(), 0);
}

// A library that cannot be called counts no radio (not one), and the
// failure's code is left for the connect flow to report.
TEST_F(SarnFixture, DeviceCountReportsAFailureAsAFailure)
{
    lib.attachedCount = 2;
    lib.loadable = false;
    EXPECT_EQ(sarn.usbDeviceCount(), 0);
    EXPECT_EQ(sarn.usbLastAttachResult(), -9996);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text, "Error 48 (Error in loading DLL) in usbDeviceCount(modUSB)");

    // The library now loads but lacks the function: another box text and code -9988 instead of
    // -9996, with the count 0 in both cases.
    lib.loadable = true;
    lib.missing = {"AttachedRadios"};
    EXPECT_EQ(sarn.usbDeviceCount(), 0);
    EXPECT_EQ(sarn.usbLastAttachResult(), -9988);
    EXPECT_TRUE(boxes[1].text.startsWith("Error 453 ("));

    // Transfers behind a failed count do nothing.
    EXPECT_EQ(sarn.usbBytesAvailable(), 0);
    EXPECT_EQ(sarn.usbSendByte(0x41), -1);
    EXPECT_FALSE(lib.calls.join(",").contains("SendData"));
}

TEST_F(SarnFixture, TransfersWithoutARadio)
{
    lib.attachedCount = 0;
    // The length is given explicitly, so the frame is passed as exactly three bytes.
    EXPECT_EQ(sarn.usbSend(QByteArray("\xFD\x01\xFE", 3)), -1);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text, "Transmission failure :\r\nSendRawData returned -1 ");
    EXPECT_EQ(boxes[0].title, "Tavro : USB error");
    // The mask picks the icon bits out of the style, so the buttons do not matter here.
    EXPECT_EQ(boxes[0].style & 0x70, MsgBox::Critical);

    // Not success: nothing was sent. No box either.
    EXPECT_EQ(sarn.usbSendByte(0x41), -1);
    QByteArray buffer;
    EXPECT_EQ(sarn.usbReceive(buffer, 4), -1);
    EXPECT_EQ(sarn.usbBytesAvailable(), 0);
    // Still the one box from usbSend: the single byte, the receive and the query fail quietly.
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_FALSE(lib.calls.join(",").contains("SendData"));
    EXPECT_FALSE(lib.calls.join(",").contains("ReceiveData"));
    EXPECT_FALSE(lib.calls.join(",").contains("NewDataAvailable"));
}

TEST_F(SarnFixture, TransfersThroughARadio)
{
    lib.attachedCount = 1;
    lib.sendResult = 3;
    EXPECT_EQ(sarn.usbSend(QByteArray("\xFD\x01\xFE", 3)), 3);
    lib.sendResult = 1;
    EXPECT_EQ(sarn.usbSendByte(0x41), 1);
    // The fake gathers what was sent by both calls: the three bytes of the frame, then 0x41.
    EXPECT_EQ(lib.sent, QByteArray("\xFD\x01\xFE\x41", 4));
    EXPECT_TRUE(boxes.isEmpty());

    lib.availableCount = 7;
    EXPECT_EQ(sarn.usbBytesAvailable(), 7);
    // The count written is still 7, but an error code as result makes it 0, so a poll does not go
    // on to receive.
    lib.availableResult = -9981;
    EXPECT_EQ(sarn.usbBytesAvailable(), 0); // whatever count it wrote

    lib.receiveBytes = "abcd";
    // The receive result is the number of bytes copied, and the buffer is sized by it.
    lib.receiveResult = 4;
    QByteArray buffer(1, 'x'); // too small: sized to the count
    EXPECT_EQ(sarn.usbReceive(buffer, 4), 4);
    EXPECT_EQ(buffer, "abcd");
    // Fewer bytes copied than asked for: only those count as received.
    lib.receiveBytes = "ef";
    // The buffer held four bytes from the call before. It shrinks to two, so no old bytes stand
    // behind the new ones.
    lib.receiveResult = 2;
    EXPECT_EQ(sarn.usbReceive(buffer, 4), 2);
    EXPECT_EQ(buffer, "ef");

    lib.sendResult = -9983;
    EXPECT_EQ(sarn.usbSend("x"), -9983);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text,
              "Transmission failure :\r\nSendRawData returned -9983 radio not present");
}

TEST_F(SarnFixture, ConnectSelectsTwiceAndReadsTheDeviceTypeFromVersion105)
{
    lib.attachedCount = 1;
    lib.selectedRecord = FakeUsbLibrary::record(8442, "C1", "Converter");
    struct Case
    {
        qint32 major, minor, build;
        bool reads;
    };
    // The cases lie on both sides of version number 105. The last one, 0.10.5, also gives 105 and
    // therefore reads the type.
    for (const Case &c : {Case{1, 0, 4, false}, Case{1, 0, 5, true}, Case{0, 10, 5, true}}) {
        lib.version[0] = c.major;
        lib.version[1] = c.minor;
        lib.version[2] = c.build;
        lib.calls.clear();
        // Index 2 is passed on although one radio is attached: the calls show no count before the
        // selection, so the library's result decides.
        EXPECT_EQ(sarn.usbConnect(2), 0);
        EXPECT_EQ(lib.calls.mid(0, 3), (QStringList{"Init", "SelRadio 2", "SelRadio 2"}));
        // Below 105 the type is not read, so the radio does not count as a converter even though
        // its record says so.
        EXPECT_EQ(sarn.isUsbBaudConverter(), c.reads) << c.build;
        EXPECT_EQ(lib.calls.contains("EnumerateRadio"), c.reads) << c.build;
    }
    EXPECT_TRUE(traced.contains("usb-device-id 8442\ntavro: Converter\n"));

    // A negative device type is widened with its sign.
    lib.selectedRecord = FakeUsbLibrary::record(-2, "N", "Negative");
    sarn.usbConnect(0);
    EXPECT_EQ(sarn.usbDeviceType(), -2);

    // The result of the second selection counts; a failure clears the type.
    lib.selResult = -9990;
    EXPECT_EQ(sarn.usbConnect(0), -9990);
    EXPECT_EQ(sarn.usbDeviceType(), 0);
    // Selection and type reading fail independently: the connect still returns 0, the type stays
    // 0, and the code goes to the trace.
    lib.enumerateResult = -9983;
    lib.selResult = 0;
    EXPECT_EQ(sarn.usbConnect(0), 0);
    EXPECT_EQ(sarn.usbDeviceType(), 0);
    EXPECT_TRUE(traced.contains("V7wLib_enumerateRadio returned -9983 radio not present\n"));

    // A connect whose calls cannot be made leaves no converter behind.
    lib.enumerateResult = 0;
    // The record still describes the radio of type -2, so the converter has to be set again before
    // its loss can be shown.
    lib.selectedRecord = FakeUsbLibrary::record(8442, "C1", "Converter");
    ASSERT_EQ(sarn.usbConnect(0), 0);
    ASSERT_TRUE(sarn.isUsbBaudConverter());
    lib.missing = {"SelRadio"};
    EXPECT_EQ(sarn.usbConnect(0), modSarn::kCallFailed);
    EXPECT_FALSE(sarn.isUsbBaudConverter());
    // The failures of a connect were told by return value and trace, with no box and no window.
    EXPECT_TRUE(boxes.isEmpty() && errorWindows.isEmpty());
}

TEST_F(SarnFixture, ConnectSetsTheConverterRateOnAUsbConnection)
{
    lib.attachedCount = 1;
    lib.version[2] = 5;
    lib.selectedRecord = FakeUsbLibrary::record(8442, "C1", "Converter");
    busBaud = 38400;
    connectionType = 4; // a reconnect: the connection type was USB already
    EXPECT_EQ(sarn.usbConnect(0), 0);
    // With type 4 the connect passes the bus rate to register 1 and then reads the register back.
    EXPECT_TRUE(lib.calls.contains("SetRegister 1 38400"));
    EXPECT_TRUE(lib.calls.contains("GetRegister 1"));

    lib.calls.clear();
    connectionType = 1; // first USB connect after a serial one: left as it was
    EXPECT_EQ(sarn.usbConnect(0), 0);
    EXPECT_FALSE(lib.calls.contains("SetRegister 1 38400"));
}

TEST_F(SarnFixture, ConverterRateIsSetCheckedAndAMismatchReported)
{
    selectConverter();
    EXPECT_EQ(sarn.setUsbConverterBaudrate(19200), 0);
    // A rate takes two calls in this order. The second is the check, since a set call that returns
    // 0 does not prove which rate is in use.
    EXPECT_EQ(lib.calls, (QStringList{"SetRegister 1 19200", "GetRegister 1"}));
    EXPECT_TRUE(errorWindows.isEmpty());

    lib.reportOtherRate = true;
    lib.reportedRate = 19200;
    // Both library calls succeed here; the -1 comes from comparing 9600 with the 19200 read back.
    EXPECT_EQ(sarn.setUsbConverterBaudrate(9600), -1);
    ASSERT_EQ(errorWindows.size(), 1);
    EXPECT_EQ(errorWindows[0].title, "Failed to set baudrate");
    EXPECT_EQ(errorWindows[0].lines,
              (QStringList{"Failed to set converter baudrate to 9600 bps.",
                           "The converter reports its baudrate as 19200 bps."}));

    lib.reportOtherRate = false;
    lib.setRegisterResult = -9981;
    lib.calls.clear();
    EXPECT_EQ(sarn.setUsbConverterBaudrate(9600), -9981);
    // After a failed set the register is not read, and the library's own code is returned.
    EXPECT_EQ(lib.calls, QStringList{"SetRegister 1 9600"});
    EXPECT_EQ(errorWindows[1].lines, (QStringList{"Failed to set converter baudrate to 9600 bps.",
                                                  "return code : -9981 radio not responding"}));

    lib.setRegisterResult = 0;
    lib.getRegisterResult = -9983;
    // The rate may have been set, but it could not be checked, so the read's code is returned as a
    // failure.
    EXPECT_EQ(sarn.setUsbConverterBaudrate(9600), -9983);
    EXPECT_EQ(errorWindows[2].lines[1], "return code : -9983 radio not present");

    lib.missing = {"SetRegister"};
    // A call that cannot be made returns -1, as a mismatch does. The second line of the window
    // tells them apart: a return code here, a reported rate there.
    EXPECT_EQ(sarn.setUsbConverterBaudrate(9600), -1);
    EXPECT_EQ(errorWindows[3].lines[1], "return code : -1 ");
}

TEST_F(SarnFixture, ConverterRateIsLeftAloneWhereItDoesNotApply)
{
    selectConverter();
    // A converter is selected, but the connection is not USB: the result is 0 and no window opens.
    connectionType = 1;
    EXPECT_EQ(sarn.setUsbConverterBaudrate(9600), 0);
    connectionType = 4;
    lib.selectedRecord = FakeUsbLibrary::record(1, "R", "Reader");
    // The type is read during a connect, so a new record takes effect with the next one.
    sarn.usbConnect(0);
    ASSERT_FALSE(sarn.isUsbBaudConverter());
    // Cleared after the connect, so an empty list proves that setting the rate made no library
    // call.
    lib.calls.clear();
    EXPECT_EQ(sarn.setUsbConverterBaudrate(9600), 0);
    EXPECT_TRUE(lib.calls.isEmpty());
    EXPECT_TRUE(errorWindows.isEmpty());
}

TEST_F(SarnFixture, RadioInfoReadsOnlyWhatTheIdListHolds)
{
    // The device type 0x1234 shows up in the trace in decimal, as 4660.
    lib.setRadios({{"SN-1", "First"}, {"SN-2", "Second"}}, 0x1234);
    UsbRadioEntry e = sarn.usbRadioInfo(1);
    EXPECT_EQ(e.serialNumber, "SN-2");
    EXPECT_EQ(e.name, "Second");
    EXPECT_TRUE(traced.contains("usb-device-id 4660-SN-2-Second\n"));
    EXPECT_FALSE(lib.calls.contains("AttachedRadios")); // no count asked first

    struct Case
    {
        qint32 idsResult;
        qint16 index;
        const char *what;
    };
    // The result of the id call is a count or, if negative, an error code. An entry is read for an
    // index from 0 to the count less one, and a count above 50 gives nothing even for index 0.
    for (const Case &c : {Case{51, 0, "51 ids"}, Case{0, 0, "no id"}, Case{2, 2, "index at n"},
                          Case{2, -1, "negative index"}, Case{-9989, 0, "library code"}}) {
        lib.idsResult = c.idsResult;
        e = sarn.usbRadioInfo(c.index);
        EXPECT_TRUE(e.serialNumber.isEmpty() && e.name.isEmpty()) << c.what;
    }
    EXPECT_TRUE(traced.contains("V7wLib_getRadioIds returned -9989 initialization error\n"));

    lib.idsResult = 2;
    // Index 1 still has an id, 101, but no record behind it: the failure comes one call later and
    // is traced under that call's name.
    lib.records.remove(101);
    e = sarn.usbRadioInfo(1);
    EXPECT_TRUE(e.serialNumber.isEmpty());
    EXPECT_TRUE(traced.contains("V7wLib_getRadioInfos returned -9990 no such radio\n"));

    // Texts: at most 255 bytes up to the first zero, in the program's code page.
    QByteArray record =
        FakeUsbLibrary::record(1, QByteArray(300, 'S'), QByteArray("Caf\xE9\0tail", 9));
    lib.records[101] = record;
    e = sarn.usbRadioInfo(1);
    EXPECT_EQ(e.serialNumber, QString(255, 'S'));
    // The explicit length of 9 keeps the zero and the tail in the record. Reading stops at the
    // zero, which leaves three letters and byte E9, an accented e in the code page.
    EXPECT_EQ(e.name, QString::fromUtf8("Caf\u00e9"));

    lib.missing = {"AttachedRadioIds"};
    // A library without the id function gives an empty entry too, so callers see a blank radio and
    // no exception.
    EXPECT_TRUE(sarn.usbRadioInfo(0).serialNumber.isEmpty());
}

TEST_F(SarnFixture, DisconnectClosesTheLibrary)
{
    sarn.usbDisConnect();
    EXPECT_EQ(lib.calls, QStringList{"Close"});
    EXPECT_TRUE(traced.contains("USB calling <close>\n"));
    lib.loadable = false;
    // A close that cannot be made is reported in a box, unlike a failed init, which stays quiet.
    sarn.usbDisConnect();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text, "Error 48 (Error in loading DLL) in usbDisConnect(modUSB)");
}
