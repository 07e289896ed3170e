/*
 * Tests the USB radio wrapper alone and as the line behind a CCommPort. The small tests check the
 * version rule, the library path, and that a missing library or entry makes opening fail instead
 * of crashing. The last test follows bytes from a TCP peer through the radio into the port and
 * back, then repeats this after a device reset. Its order matters: receiving is suspended before
 * the reset command goes out and resumed after the peer has closed.
 */
#include "CUsbRadio.h"
#include "CBusLink.h"
#include "CCommPort.h"
#include "PortTestSupport.h"
#include "ScopedRadioList.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

using namespace porttest;

namespace {

TEST(CUsbRadio, VersionRule)
{
    struct Case
    {
        int major, minor, build;
        bool ok;
    };
    // The parts are not ranked as in a usual version compare: 1.1.0 fails although 1.0.6 passes,
    // because its build 0 is too low whatever the minor number says.
    for (const Case &c : {Case{1, 0, 5, false}, Case{1, 1, 0, false}, Case{1, 0, 6, true},
                          Case{2, 3, 7, true}, Case{0, 9, 9, false}})
        EXPECT_EQ(CUsbRadio::VersionPasses(c.major, c.minor, c.build), c.ok)
            << c.major << "." << c.minor << "." << c.build;
}

// Stelvane looks for the library in its program folder only.
TEST(CUsbRadio, TheLibraryIsLookedForInTheProgramFolderOnly)
{
    EXPECT_EQ(CUsbRadio::defaultCandidates(),
              std::vector<std::string>{
                  (QCoreApplication::applicationDirPath() + "/libv7wlib.so").toStdString()});
    // Needs a loadable library next to the test program itself.
    EXPECT_TRUE(CUsbRadio().IsLoaded());
}

TEST(CUsbRadio, MissingLibraryOrEntryLeavesItUnloaded)
{
    CUsbRadio missing(std::vector<std::string>{"/nonexistent/libv7wlib.so"});
    EXPECT_FALSE(missing.IsLoaded());
    EXPECT_FALSE(missing.Open());

    CUsbRadio::Entries entries; // every entry missing but one
    entries.init = [] { return 0; };
    CUsbRadio partial(entries);
    EXPECT_FALSE(partial.IsLoaded());

    // The port takes ownership of a radio that could not load; it can still be constructed, and
    // the failure shows at Open.
    CCommPort::Options o;
    o.radio = std::make_unique<CUsbRadio>(std::vector<std::string>{"/nonexistent/libv7wlib.so"});
    CCommPort port(std::move(o));
    EXPECT_FALSE(port.Open("USBDLL", 9600));
    EXPECT_FALSE(port.IsUsbRadioLoaded());
}

// The stand-in radio library bridges its radio to a TCP endpoint of ours.
TEST(CUsbRadio, ResetDetachAndReattachCycle)
{
    Listener endpoint;
    const ScopedRadioList radios(
        ScopedRadioList::radio("S1", "radio", endpoint.port, "resetDelay=300"));
    {
        // With no radio in the options, the port has to come with one of its own. The inner block
        // ends the port before the radio list and the endpoint go.
        CCommPort port;
        ASSERT_TRUE(port.IsUsbRadioLoaded());
        ASSERT_TRUE(port.Open("7F@usbdll", 9600));
        ASSERT_TRUE(port.Start());
        EXPECT_EQ(port.kind(), CCommPort::UsbRadio);
        EXPECT_TRUE(port.IsConnected()) << "the stand-in reports a version of 1.0.6 or later";
        int peer = endpoint.accept();
        ASSERT_GE(peer, 0);

        writeFd(peer, "\x42");
        ASSERT_TRUE(port.WaitForData(2000));
        EXPECT_EQ(port.ReadByte(), 0x42);

        // A reset to the device takes the radio away for a while.
        CBusLink link(&port);
        port.SuspendUsbReceive();
        link.BeginCommandFrame(0x21, 0);
        link.PutByte(1);
        ASSERT_TRUE(link.EndFrame());
        EXPECT_TRUE(port.WaitSendComplete(2000));
        // Reading all nine bytes proves the command left before the peer closes; address 21 is the
        // fourth byte, the 01 from PutByte the sixth.
        EXPECT_EQ(readFd(peer, 9).toHex(), "fffffd2111018338fe");
        ::close(peer);
        port.ResumeUsbAfterReset();
        // Checked without polling, so the resume may return only once the radio is listed again.
        EXPECT_TRUE(port.radio()->ReceiveEnabled());
        EXPECT_EQ(port.radio()->AttachedRadios(), 1);

        // Back: bytes flow both ways again over a new link.
        const quint8 ping[] = {0xFF, 0xFF, 0x01};
        EXPECT_TRUE(port.Write(ping, 3));
        // The first connection is closed, so the ping must arrive over a second one.
        peer = endpoint.accept();
        ASSERT_GE(peer, 0);
        EXPECT_EQ(readFd(peer, 3).toHex(), "ffff01");
        writeFd(peer, "\x43");
        ASSERT_TRUE(port.WaitForData(2000));
        EXPECT_EQ(port.ReadByte(), 0x43);
        ::close(peer);
    }
}

} // namespace
