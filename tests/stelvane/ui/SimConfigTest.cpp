// The configuration page of a simulated configurable device, in the browser:
// the page shows the values read from the device, and a value changed on the
// page and applied is written into the device. The test's SimBusTransact
// stands in for the worker's transaction.

#include "BrowserScript.h"
#include "CBusLink.h"
#include "CBusNode.h"
#include "CCommPort.h"
#include "CDeviceConfig.h"
#include "CHmView.h"
#include "CHtmlWriter.h"
#include "CPageServer.h"
#include "CPageStore.h"
#include "ComPortMap.h"
#include "ConfigAreaPersona.h"
#include "DescProgramBuilder.h"
#include "SimBusTransact.h"
#include "SimThread.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

using namespace descprogram;
using namespace kelvosim;

namespace {

// Runs one round trip from a simulated device to a web page and back. A program built in memory
// gives the page two number fields; the model reads their values through SimBusTransact over a
// pseudo terminal, and the view loads the resulting HTML in the browser. Scripts then read the
// fields, change one and click the button, whose post reaches the action handler, which applies
// the change and rebuilds the page. The areas are shared with the simulated device, so the test
// can check the stored bytes and count the writes.
constexpr int LoadTimeoutMs = 60000;
constexpr quint8 DeviceAddress = 0x21;

DescProgramBuilder configurableDevice()
{
    DescProgramBuilder b;
    b.configId = 0x00C0FFEE;
    b.title = "Configurable device";
    b.areas = {{0x10, 0, 0, 2}, {0x11, 0, 3, 1}};
    // The first binding takes 16 bits with the high byte first, so the area bytes 01 2C read as
    // 0x012C = 300; the second takes the single byte 07.
    b.bindings = {{0, BindArea | BindingMsbFirst, 0, 16}, {1, BindArea, 0, 8}};
    std::size_t at = 0;
    b.page(KindPage, "Settings", at);
    b.number(KindNumber, 5, 0, "Interval", 0, 60000);
    b.number(KindNumber, 3, 1, "Power", 0, 100);
    b.endPage(at);
    return b;
}

QVariant runJs(QWebEngineView *browser, const QString &script)
{
    return browsertest::runScript(browser->page(), script, LoadTimeoutMs);
}

} // namespace

TEST(SimConfig, PageShowsTheDeviceValuesAndAppliedChangesReachTheDevice)
{
    DeviceConfig device;
    device.name = "dev";
    device.address = DeviceAddress;
    device.serialNumber = 0x00ABCDEF;
    device.deviceType = 0x2046;
    device.firmwareMajor = 2;
    device.firmwareMinor = 0x15;
    device.ascii = false;
    SimConfig config;
    config.devices = {device};
    LinkConfig line;
    line.name = "line";
    line.kind = LinkKind::Pty;
    config.links.push_back(line);
    auto areas = std::make_shared<SimConfigAreas>();
    areas->setArea(0x10, QByteArray::fromHex("012C")); // 300
    areas->setArea(0x11, QByteArray::fromHex("07"));
    SimThread sim(config);
    const QString slave =
        sim.begin([&](Simulator &s) { installConfigAreaPersona(*s.device("dev"), areas); });
    ASSERT_FALSE(slave.isEmpty());

    // The terminal's path is known only once the simulator has begun, and Open("COM9") below
    // depends on this mapping.
    qputenv("TAVRO_COMPORTS", ("COM9=" + slave).toUtf8());
    ComPortMap map(testsupport::scratchDir() + "/comports.ini");
    CCommPort::Options options;
    options.comPorts = &map;
    options.settleDelayMs = 1;
    CCommPort port(std::move(options));
    ASSERT_TRUE(port.Open("COM9", 9600));
    ASSERT_TRUE(port.Start());
    CBusLink link(&port);
    CBusNode node(&link, DeviceAddress);
    // The record further down takes its serial number, type and version from the node, so
    // identification has to succeed first.
    ASSERT_EQ(node.IdentifyRetry(500, 3), CBusNode::Application);
    SimBusTransact transact(node);

    CPageStore store;
    CHtmlWriter html(&store);
    CDeviceConfig model;
    model.SetHtmlWriter(&html);
    model.SetTransact(&transact);
    const auto bytes = configurableDevice().build();
    // The same id stands in the builder and in the record; change all three together.
    model.programs().Add(0x00C0FFEE, "CONFIGURABLE", 0, 2)->SetData(bytes.data(), bytes.size());
    CfgDevice record;
    record.serialNumber = node.serialNumber();
    record.deviceType = node.deviceType();
    record.programVersion = node.applicationVersion();
    record.configId = 0x00C0FFEE;
    record.portName = "COM9";

    CHmView view(model, store, html);
    view.resize(800, 600);
    view.show();
    // Page job 10, as the worker runs it after the post.
    view.SetActionHandler([&](unsigned action, const std::string &) {
        if (action != 0)
            return;
        ModelLockGuard lock(model.lock());
        model.ApplyAndBuildPage(CHmView::PageA);
    });
    {
        ModelLockGuard lock(model.lock());
        ASSERT_TRUE(model.SelectDevice(&record));
        ASSERT_TRUE(model.ApplyAndBuildPage(CHmView::PageA));
    }
    // The watch exists before ShowPage starts the load, so even a fast load is noticed.
    browsertest::PageLoadWatch loaded(view.browser()->page(), view.PageUrl(CHmView::PageA));
    view.ShowPage(CHmView::PageA);
    ASSERT_TRUE(loaded.wait(LoadTimeoutMs));
    EXPECT_EQ(runJs(view.browser(), "document.getElementsByName('v1')[0].value").toString(), "300");
    EXPECT_EQ(runJs(view.browser(), "document.getElementsByName('v2')[0].value").toString(), "7");
    // The page shows the serial number in decimal: 0x00ABCDEF is 11259375.
    EXPECT_NE(store.Get(CHmView::PageA)->find("SN:11259375"), std::string::npos);

    QSignalSpy handled(&view, &CHmView::postHandled);
    runJs(view.browser(), "document.getElementsByName('v1')[0].value = '1500';"
                          "document.getElementsByName('b1')[0].click(); 1");
    // The post may already be handled while runJs waits for its result; wait() alone sees only a
    // later signal, so the count is checked first.
    ASSERT_TRUE(handled.count() || handled.wait(LoadTimeoutMs));
    // 1500 is 0x05DC, stored high byte first.
    EXPECT_EQ(areas->area(0x10), QByteArray::fromHex("05DC"));
    EXPECT_EQ(areas->writes(0x10), 1);
    EXPECT_EQ(areas->writes(0x11), 0) << "an unchanged area is not written";

    // The rebuilt page shows what the device now holds (the waiting page
    // may still be loading: the page is read after each load).
    testsupport::EventWait wait;
    browsertest::LoadFollowUp loads(view.browser(), wait);
    view.ShowPage(CHmView::PageA);
    // On a page without a v1 field the script gives no value, the text is empty and the wait goes
    // on.
    EXPECT_TRUE(wait.until(
        [&] {
            return runJs(view.browser(), "document.getElementsByName('v1')[0].value").toString() ==
                   "1500";
        },
        LoadTimeoutMs));
    qunsetenv("TAVRO_COMPORTS");
}
