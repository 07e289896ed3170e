// modSarn over the real USB radio library, loaded by name, with virtual
// radios bridged to loopback peers of the test.

#include "CIniFile.h"
#include "LoopbackPeer.h"
#include "ScopedRadioList.h"
#include "TestFrames.h"
#include "TestSupport.h"
#include "UsbConnectChoice.h"
#include "UsbRadioDll.h"
#include "WaitUntil.h"
#include "modSarn.h"
#include "modUSB.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

namespace {

using Bytes = testframes::Bytes;

// The bytes are copied, so the result stays valid after a temporary frame passed in is gone.
QByteArray toQ(const Bytes &b)
{
    return QByteArray(reinterpret_cast<const char *>(b.data()), static_cast<qsizetype>(b.size()));
}

// The version reply of a reader: serial number, device type, versions.
const Bytes kVersionData{0x78, 0x56, 0x34, 0x12, 0x21, 0x00, 0x01, 0x02, 0x03, 0x04};

// The handlers collect message boxes and error windows, so a test can check the text of a failure
// or that nothing was reported. Connection type and baud rate are read at each call and may be
// changed between connects.
struct PathFixture : ::testing::Test
{
    UsbRadioDll dll;
    modSarn sarn{dll};
    ScopedRadioList radios;
    QStringList boxes;
    QList<QStringList> errorWindows;
    int connectionType = 4;
    qint32 busBaud = 9600;

    PathFixture()
    {
        sarn.msgBox = [this](const QString &text, const QString &, int) {
            boxes << text;
            return 1;
        };
        sarn.showErrorLines = [this](const QString &, const QStringList &lines) {
            errorWindows << lines;
        };
        sarn.connectionType = [this] { return connectionType; };
        sarn.busBaudRate = [this] { return busBaud; };
    }
    // The body runs before the members are destroyed, so the library is closed while the radio
    // list and the lists the handlers write to still exist.
    ~PathFixture() override { sarn.usbDisConnect(); }

    // A new radio list; the library reads it at the next init.
    void useRadios(const std::string &list)
    {
        // The order matters: the new list is in place before the library is closed and initialised
        // again. The ASSERT below leaves this helper alone, so a test goes on after a failed init.
        radios.set(list);
        sarn.usbDisConnect();
        ASSERT_TRUE(sarn.usbInit());
    }

    // Each entry ends in a bar, so several can be joined by plain appending, as the test with 55
    // radios does.
    static std::string radio(const std::string &serial, uint16_t port,
                             const std::string &extra = {})
    {
        return ScopedRadioList::radio(serial, "Radio " + serial, port, extra) + "|";
    }

    // Sends a frame and polls every 50 ms, as the bus control's USB timer
    // does, until a whole frame has come back.
    QByteArray exchange(const QByteArray &frame, int timeoutMs = 3000)
    {
        QByteArray received;
        QTimer timerUsb;
        timerUsb.setInterval(50);
        QObject::connect(&timerUsb, &QTimer::timeout, [&] {
            // The count sizes the buffer for the receive; with nothing waiting, the tick ends
            // without a read.
            const qint32 n = sarn.usbBytesAvailable();
            if (n == 0)
                return;
            QByteArray buffer(n, '\0');
            // A negative result is an error code and adds nothing. Otherwise the buffer has been
            // sized to the bytes received and can be appended whole.
            if (sarn.usbReceive(buffer, n) >= 0)
                received += buffer;
        });
        timerUsb.start();
        EXPECT_EQ(sarn.usbSend(frame), frame.size());
        // 0xFE ends a frame. On a timeout the bytes so far are returned, and the comparison in the
        // calling test fails.
        waitUntil([&] { return received.endsWith('\xFE'); }, timeoutMs);
        return received;
    }
};

// Answers command 2 with the version data, with 0x11 and 0x21 in the opposite order to the
// request. Other commands, such as the reset command 1, get an empty answer.
LoopbackPeer::Responder reader()
{
    return LoopbackPeer::perFrame([](const Bytes &frame) {
        return testframes::commandOf(frame) == 2
                   ? testframes::reply(0x11, 0x21, 2, 0x00, kVersionData)
                   : Bytes{};
    });
}

} // namespace

TEST_F(PathFixture, AVersionRequestGetsThePeersReply)
{
    LoopbackPeer peer(reader());
    useRadios(radio("0815AB", peer.port()));
    ASSERT_EQ(sarn.usbDeviceCount(), 1);
    const UsbRadioEntry entry = sarn.usbRadioInfo(0);
    EXPECT_EQ(entry.serialNumber, "0815AB");
    EXPECT_EQ(entry.name, "Radio 0815AB");
    ASSERT_EQ(sarn.usbConnect(0), 0);
    EXPECT_EQ(sarn.usbLibVersion(), "1.0.7");

    const QByteArray reply = exchange(toQ(testframes::command(0x21, 0x11, 2)));
    EXPECT_EQ(reply, toQ(testframes::reply(0x11, 0x21, 2, 0x00, kVersionData)));
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(PathFixture, NoConfigurationMeansNoRadio)
{
    radios.clear();
    sarn.usbDisConnect();
    ASSERT_TRUE(sarn.usbInit());
    EXPECT_EQ(sarn.usbDeviceCount(), 0);
    EXPECT_EQ(sarn.usbLastAttachResult(), 0);
    // The init succeeds without radios, so their absence shows first in the count and then here,
    // as the code for "no such radio".
    EXPECT_EQ(sarn.usbConnect(0), -9990);
    EXPECT_EQ(sarn.usbSendByte(0x41), -1);
}

TEST_F(PathFixture, MoreThanFiftyRadiosAreCutAtTheIdList)
{
    std::string list;
    for (int i = 0; i < 55; ++i)
        list += radio("SN" + std::to_string(i), 9);
    // None of these radios is connected to, so they can share one port with no peer behind it.
    useRadios(list);
    EXPECT_EQ(sarn.usbDeviceCount(), 55);
    EXPECT_EQ(sarn.usbRadioInfo(49).serialNumber, "SN49");
    // The count is given in full, but the id list ends at index 49. Index 50 therefore yields an
    // empty entry, not an error code.
    EXPECT_TRUE(sarn.usbRadioInfo(50).serialNumber.isEmpty());

    CIniFile ini(testsupport::freshDir(QStringLiteral("cut")) + QStringLiteral("/tavro.ini"));
    modUSB usb(ini);
    UsbConnectChoice choice(sarn, usb, [] { return false; });
    EXPECT_FALSE(choice.start(false));
    ASSERT_EQ(choice.radioLines().size(), 55);
    EXPECT_EQ(choice.radioLines()[0], "SN0 : Radio SN0");
    EXPECT_EQ(choice.radioLines()[50], " : ");
    EXPECT_EQ(choice.frameCaption(), "55 devices found");
}

TEST_F(PathFixture, ConverterRateIsSetCheckedAndAMismatchReported)
{
    LoopbackPeer peer;
    useRadios(radio("C1", peer.port(), "converter=1;baud=9600"));
    busBaud = 38400;
    // With connection type 4 the connect itself sets the converter: it starts at 9600, and
    // register 1 reads 38400 before any rate is set by the test.
    ASSERT_EQ(sarn.usbConnect(0), 0);
    EXPECT_TRUE(sarn.isUsbBaudConverter());
    qint32 rate = 0;
    ASSERT_EQ(sarn.usbGetRegister(1, rate), 0);
    EXPECT_EQ(rate, 38400);
    EXPECT_EQ(sarn.setUsbConverterBaudrate(115200), 0);

    // The converter has no 10000 Bd; it takes its nearest rate and says so.
    EXPECT_EQ(sarn.setUsbConverterBaudrate(10000), -1);
    // The accepted 115200 left no window, so this is the first. Its second line carries the rate
    // read back from the converter.
    ASSERT_EQ(errorWindows.size(), 1);
    EXPECT_EQ(errorWindows[0], (QStringList{"Failed to set converter baudrate to 10000 bps.",
                                            "The converter reports its baudrate as 9600 bps."}));
    EXPECT_EQ(sarn.setUsbConverterBaudrate(0), -9991);
    // Here the set call itself fails, so the second line gives the return code in place of a
    // reported rate.
    EXPECT_EQ(errorWindows[1][1], "return code : -9991 invalid parameter");
}

TEST_F(PathFixture, AResetMakesTheRadioGoAndComeBack)
{
    LoopbackPeer peer(reader());
    // The delay keeps the radio away long enough for the count of 0 to be seen, and is well within
    // the 3000 ms wait below.
    useRadios(radio("R1", peer.port(), "resetDelay=300"));
    ASSERT_EQ(sarn.usbConnect(0), 0);
    const QByteArray reset = toQ(testframes::command(0x21, 0x11, 1));
    EXPECT_EQ(sarn.usbSend(reset), reset.size());
    EXPECT_EQ(sarn.usbDeviceCount(), 0);
    // With the radio gone this is 0, the same answer as for a radio with no data waiting.
    EXPECT_EQ(sarn.usbBytesAvailable(), 0);
    ASSERT_EQ(waitUntil([&] { return sarn.usbDeviceCount() == 1; }, 3000), WaitResult::Satisfied);
    // The radio that came back is selected again before the next exchange.
    ASSERT_EQ(sarn.usbConnect(0), 0);
    const QByteArray reply = exchange(toQ(testframes::command(0x21, 0x11, 2)));
    EXPECT_EQ(reply, toQ(testframes::reply(0x11, 0x21, 2, 0x00, kVersionData)));
}

TEST(UsbRadioDllLoad, AMissingLibraryIsReportedNotCountedAsARadio)
{
    UsbRadioDll missing({QStringLiteral("/nonexistent/libv7wlib.so")});
    modSarn sarn(missing);
    QStringList boxes;
    sarn.msgBox = [&](const QString &text, const QString &, int) {
        boxes << text;
        return 1;
    };
    EXPECT_FALSE(sarn.usbInit());
    EXPECT_EQ(sarn.usbDeviceCount(), 0);
    EXPECT_EQ(sarn.usbLastAttachResult(), -9996);
    // The box comes from the count: the failed init before it added none.
    EXPECT_EQ(boxes, QStringList{"Error 48 (Error in loading DLL) in usbDeviceCount(modUSB)"});
    EXPECT_EQ(sarn.usbConnect(0), modSarn::kCallFailed);
    EXPECT_FALSE(missing.isLoaded());

    // A second loader in the same process still loads the library after the first one has failed.
    UsbRadioDll found;
    modSarn real(found);
    EXPECT_TRUE(real.usbInit());
    EXPECT_TRUE(found.isLoaded());
}

// The build puts the library beside each program and test binary that loads
// it, and it is loaded from there: the program's own folder is the only
// place looked at.
TEST(UsbRadioDllLoad, TheLibraryComesFromTheProgramFolderOnly)
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/libv7wlib.so");
    // Both sides are turned into std::string so that a mismatch is printed as readable text.
    EXPECT_EQ(UsbRadioDll::defaultCandidates().join(u'|').toStdString(), beside.toStdString());
    UsbRadioDll found;
    modSarn real(found);
    EXPECT_TRUE(real.usbInit());
    EXPECT_EQ(found.loadedFrom().toStdString(), beside.toStdString());
}
