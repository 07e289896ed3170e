// Inventories of two simulated readers on one bus (addresses 0x21 and 0x22)
// through the bus control and the tag-data replies into the capture table:
// each listed tag counts per reader, the reader taken from the source address.

#include "ReplyRig.h"
#include "SimTcpConnection.h"
#include "Simulator.h"
#include "modTagBoxes.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kelvosim;

namespace {

// The data window's part for this test: every serial number it shows goes to
// the capture with the reply's first data byte and source address.
struct CapturingHost : FakeReplyHost
{
    CaptureSink *sink = nullptr;
    KelvoComm *dc = nullptr;
    void showSerialNumber(int tagType, const QString &serial, const QString &suffix) override
    {
        FakeReplyHost::showSerialNumber(tagType, serial, suffix);
        sink->countTagInBox(serial, static_cast<quint8>(dc->rxByte(1)),
                            static_cast<quint8>(dc->rxSRC()), suffix);
    }
};

struct Heard : TagReadListener
{
    QStringList reads;
    void tagGelesen(const QString &serial, qint16 readerNo) override
    {
        reads << QStringLiteral("%1 %2").arg(serial).arg(readerNo);
    }
};

TagConfig tag(const char *uidHex)
{
    TagConfig t;
    t.name = QString::fromLatin1(uidHex);
    t.type = 4;
    t.uid = QByteArray::fromHex(uidHex);
    t.memory = QByteArray::fromHex("11223344");
    return t;
}

DeviceConfig reader(quint8 address, std::vector<TagConfig> tags)
{
    DeviceConfig d;
    d.name = QStringLiteral("reader%1").arg(address, 2, 16);
    d.address = address;
    d.deviceType = 0x2026;
    d.ascii = false;
    d.tags = std::move(tags);
    return d;
}

TEST(CaptureEndToEnd, TwoReadersCountPerTagAndPerReader)
{
    SimConfig config;
    config.devices.push_back(reader(0x21, {tag("E004010203040506"), tag("E004AAAAAAAAAAAA")}));
    config.devices.push_back(reader(0x22, {tag("E004010203040506")}));
    LinkConfig link;
    link.name = QStringLiteral("tcp");
    link.kind = LinkKind::TcpServer;
    link.port = 0;
    config.links.push_back(link);
    Simulator sim(config);
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();

    ReplyRig r{0};
    SimTcpConnection connection{r.rig.dc};
    CapturingHost host;
    modTagBoxes capture;
    Heard heard;
    host.sink = &capture;
    host.dc = &r.rig.dc;
    r.useTagReplies();
    r.tags.setServices({.data = &host, .statusLine = &r.rig.desk, .diagnosticsAndEpc = &host});
    r.dispatcher.attach(r.rig.dc);
    r.rig.wait.setServices({.host = &r.rig.desk, .windows = &r.rig.desk});
    ASSERT_TRUE(connection.connect(sim));

    capture.settings.readerNoFromAddress = true; // readers 1 and 2 at 0x21 and 0x22
    capture.buildTable({{"E004010203040506", "1", "both"},
                        {"E004AAAAAAAAAAAA", "2", "first"},
                        {"E004FFFF", "", ""}});
    capture.captureWindowOpen = true;
    capture.setListener(&heard);

    for (int round = 0; round < 2; ++round)
        for (int address : {0x21, 0x22}) {
            r.rig.dc.setTxDST(address);
            r.rig.commands.requestInventory();
            ASSERT_EQ(r.rig.wait.waitReplyMatch(2.0, 65, 0), 0) << address;
        }

    const TagBoxEntry &both = capture.tagBoxTable[1];
    const TagBoxEntry &first = capture.tagBoxTable[2];
    EXPECT_EQ(both.counts[1], 2);
    EXPECT_EQ(both.counts[2], 2);
    EXPECT_EQ(both.counts[0], 4);
    EXPECT_EQ(first.counts[1], 2);
    EXPECT_EQ(first.counts[2], 0);
    EXPECT_EQ(first.counts[0], 2);
    EXPECT_EQ(capture.tagBoxTable[3].counts[0], 0);
    EXPECT_EQ(heard.reads.size(), 6);
    EXPECT_TRUE(heard.reads.contains("E004010203040506 2"));
}

} // namespace
