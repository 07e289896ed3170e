// A reader of the simulator behind a virtual USB radio: the request goes out
// through the bus control's USB transport, modSarn and the library; the reply
// comes back through the transport's poll every 50 ms.

#include "ReplyFrames.h"
#include "ScopedRadioList.h"
#include "Simulator.h"
#include "TestFrames.h"
#include "UsbLink.h"
#include "UsbRadioDll.h"
#include "UsbRadioPort.h"
#include "WaitUntil.h"
#include "modSarn.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <string>

namespace {

QByteArray toQ(const testframes::Bytes &b)
{
    return QByteArray(reinterpret_cast<const char *>(b.data()), static_cast<qsizetype>(b.size()));
}

} // namespace

TEST(UsbRadioSim, AVersionRequestGetsTheSimulatedReadersReply)
{
    kelvosim::SimConfig config = kelvosim::SimConfig::defaults();
    config.links[0].port = 0; // any free port
    kelvosim::Simulator sim(config);
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    const ScopedRadioList radios(
        ScopedRadioList::radio("SIM-1", "Simulated reader", sim.link(0)->port()));

    UsbRadioDll dll;
    modSarn sarn(dll);
    sarn.usbDisConnect(); // the library reads the radio list anew
    ASSERT_TRUE(sarn.usbInit());
    ASSERT_EQ(sarn.usbDeviceCount(), 1);
    ASSERT_EQ(sarn.usbConnect(0), 0);

    UsbRadioPortOf<modSarn> radio(sarn);
    UsbLink link;
    link.setRadio(&radio);
    QByteArray received;
    QObject::connect(&link, &UsbLink::bytesReceived, [&](const QByteArray &b) { received += b; });
    QTimer timerUsb;
    timerUsb.setInterval(50);
    QObject::connect(&timerUsb, &QTimer::timeout, &link, &UsbLink::poll);
    timerUsb.start();

    QStringList boxes;
    sarn.msgBox = [&](const QString &text, const QString &, int) {
        boxes << text;
        return 1;
    };
    link.txBytesUSB(toQ(testframes::command(0x3F, 0x11, 2)));
    ASSERT_EQ(waitUntil([&] { return received.endsWith('\xFE'); }, 3000), WaitResult::Satisfied);

    const QByteArray data = kelvosim::ReplyFrames::versionData(config.devices[0]);
    const testframes::Bytes dataBytes(data.begin(), data.end());
    EXPECT_EQ(received, toQ(testframes::reply(0x11, 0x3F, 2, 0x00, dataBytes)));
    EXPECT_TRUE(boxes.isEmpty());

    sarn.usbDisConnect();
}
