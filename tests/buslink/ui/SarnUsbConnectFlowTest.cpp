// The USB connect flow of the main connection over the real USB radio
// library: a virtual radio bridged to the device simulator is chosen without
// a dialog (it is the only one), and the version request reaches the device.

#include "SarnUsbConnectFlow.h"
#include "CIniFile.h"
#include "MainConnection.h"
#include "MainWindowServices.h"
#include "ScopedRadioList.h"
#include "Simulator.h"
#include "TestSupport.h"
#include "UsbRadioDll.h"
#include "UsbRadioPort.h"
#include "WaitUntil.h"
#include "modSarn.h"
#include "modUSB.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The window and the connection need each other: the connection's services take the window first,
// and `connection` is filled in afterwards. `requestVersion` must not run before that.
struct VersionWindow : MainWindowServices
{
    MainConnection *connection = nullptr;
    void requestVersion() override
    {
        KelvoComm &dc = connection->dc();
        dc.setTxCMD(2);
        dc.msgBufferTx().Clear();
        dc.sendMessageBuffer();
    }
};

TEST(SarnUsbConnectFlowTest, TheOnlyRadioIsConnectedAndCarriesTheVersionRequest)
{
    kelvosim::SimConfig config = kelvosim::SimConfig::defaults();
    // Port 0 lets the system pick a free port, so the real number is read from the link only after
    // `start` has succeeded.
    config.links[0].port = 0;
    kelvosim::Simulator sim(config);
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    const ScopedRadioList radios(
        ScopedRadioList::radio("SIM-7", "Simulated reader", sim.link(0)->port()));

    CIniFile ini(testsupport::freshDir(QStringLiteral("usbflow")) + QStringLiteral("/tavro.ini"));
    UsbRadioDll dll;
    modSarn sarn(dll);
    // Comes after `radios` is in place, so that the new read finds the simulated radio.
    sarn.usbDisConnect(); // the library reads the radio list anew
    // Answers 1 without showing anything, as the presenter below does, so no box can hold up the
    // test.
    sarn.msgBox = [](const QString &, const QString &, int) { return 1; };
    modUSB usb(ini);
    VersionWindow window;

    std::unique_ptr<MainConnection> connection;
    // The lambda refers to the `connection` variable, which is still null here. It may be called
    // only once the connection is made below; the flow has to exist first because the services
    // point to it.
    SarnUsbConnectFlow flow(sarn, usb, [&] { return connection->state.connectionOpen; });
    MainConnection::Services services;
    services.ini = &ini;
    services.window = &window;
    services.usb = &flow;
    services.presenter = [](const QString &, const QString &, int) { return 1; };
    connection = std::make_unique<MainConnection>(services);
    window.connection = connection.get();
    UsbRadioPortOf<modSarn> radio(sarn);
    connection->dcBus().setUsbRadio(&radio);
    connection->loadKelvoSettings();
    // Set by hand after the settings are loaded, so that `immidiateConnect` takes the USB way
    // whatever they held.
    connection->state.connectionType = ConnectionUsb;

    connection->immidiateConnect();
    EXPECT_TRUE(connection->state.connectionOpen);
    EXPECT_EQ(connection->portLabel().text, QStringLiteral("USB:0"));
    // The serial number of the chosen radio ends up both in the settings object and in the ini
    // file.
    EXPECT_EQ(usb.usbSerialNumber, QStringLiteral("SIM-7"));
    EXPECT_EQ(ini.GetString(QStringLiteral("USBdevices"), QStringLiteral("deviceSerialNumber"),
                            QString()),
              QStringLiteral("SIM-7"));
    const QByteArray request = QByteArray::fromHex("fd3f1102969ffe");
    // The bytes travel over the bridge to the simulator, so the test polls its record until the
    // whole frame is there.
    EXPECT_EQ(waitUntil(
                  [&] {
                      for (const auto &e :
                           sim.recorder().frames(kelvosim::RecordEntry::Direction::Received))
                          if (e.bytes == request)
                              return true;
                      return false;
                  },
                  3000),
              WaitResult::Satisfied);

    connection->closeAllPorts();
    // Locals are destroyed in reverse order, so `radio`, `services` and `flow` would go before
    // `connection`, which uses the radio and the flow. Resetting it here ends it while they still
    // exist.
    connection.reset();
    sarn.usbDisConnect();
}

} // namespace
