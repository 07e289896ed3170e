// The configuration reader: the example of the help, the defaults, and
// malformed input with a clear error each.

#include "SimConfigReader.h"
#include "Simulator.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace kelvosim;

namespace {

// The example is checked by position, not by name: device 0 is the plain reader, 1 the router, 2
// the concentrator. Reordering the help text therefore breaks this test even when the text still
// parses.
TEST(SimConfigReader, ReadsTheExampleOfTheHelp)
{
    QString error;
    // parse() takes UTF-8 bytes and gives an empty optional on failure, with the reason in error.
    // The assertion has to come before the first use of c, which is dereferenced without a check
    // from there on.
    const std::optional<SimConfig> c =
        SimConfigReader::parse(SimConfigReader::example().toUtf8(), &error);
    ASSERT_TRUE(c) << error.toStdString();
    ASSERT_EQ(c->devices.size(), 3u);
    const DeviceConfig &reader = c->devices[0];
    EXPECT_EQ(reader.name, QStringLiteral("reader"));
    EXPECT_EQ(reader.address, 0x3F);
    EXPECT_EQ(reader.serialNumber, 0x12345678u);
    EXPECT_EQ(reader.deviceType, 0x2026);
    EXPECT_EQ(reader.firmwareMajor, 0x01);
    EXPECT_EQ(reader.firmwareMinor, 0x23);
    EXPECT_EQ(reader.faults.delayMs, 20);
    EXPECT_EQ(reader.faults.commandDelayMs.value(11), 50);
    EXPECT_TRUE(c->devices[1].router);
    ASSERT_EQ(c->devices[1].routedDevices.size(), 1u);
    EXPECT_EQ(c->devices[1].routedDevices[0].address, 5);
    ASSERT_TRUE(c->devices[2].concentrator);
    EXPECT_EQ(c->devices[2].concentrator->burstLength, 4);
    EXPECT_EQ(c->devices[2].concentrator->messages.at(0).data, QByteArray("\x01\x02\x03"));

    ASSERT_EQ(c->links.size(), 3u);
    EXPECT_EQ(c->links[0].kind, LinkKind::TcpServer);
    EXPECT_EQ(c->links[0].port, 2101);
    ASSERT_EQ(c->links[0].script.size(), 1u);
    // A command of another master, with the dummy bytes a master sends.
    EXPECT_TRUE(c->links[0].script[0].bytes.startsWith(QByteArray::fromHex("FFFFFD3F120B")));
    EXPECT_EQ(c->links[1].address, QStringLiteral("127.0.0.2"));
    EXPECT_EQ(c->links[2].kind, LinkKind::Pty);
    EXPECT_EQ(c->links[2].faults.commands, QSet<int>{2});
    EXPECT_EQ(c->links[2].faults.count, 1);
}

// A noise sample is a triple, and 65535 is the largest value in it.
// RefusesMalformedInputWithItsPlace holds the neighbours: a sample of two numbers and one with
// 65536.
TEST(SimConfigReader, ReadsNoiseSamples)
{
    QString error;
    const auto c = SimConfigReader::parse(
        R"({"devices": [{"family": "uhf", "noise": [[1, 2, 3], [65535, 0, 7]]}],
            "links": [{"type": "tcp-server"}]})",
        &error);
    ASSERT_TRUE(c) << error.toStdString();
    ASSERT_EQ(c->devices[0].noiseSamples.size(), 2u);
    EXPECT_EQ(c->devices[0].noiseSamples[1][0], 65535);
    EXPECT_EQ(c->devices[0].noiseSamples[1][2], 7);
}

TEST(SimConfigReader, DefaultsAreOneReaderOnTcp2101)
{
    const SimConfig c = SimConfig::defaults();
    ASSERT_EQ(c.devices.size(), 1u);
    EXPECT_EQ(c.devices[0].address, 0x3F);
    ASSERT_EQ(c.links.size(), 1u);
    EXPECT_EQ(c.links[0].kind, LinkKind::TcpServer);
    EXPECT_EQ(c.links[0].address, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(c.links[0].port, 2101);

    // Unnamed things get names, so tests and logs can find them.
    QString error;
    // Devices are numbered from one in reading order, and the children of a router go on with the
    // same count: the plain {} is the first, the router device2, its child device3. Links have a
    // count of their own, so the only link is link1.
    const auto named = SimConfigReader::parse(
        R"({"devices": [{}, {"router": true, "devices": [{}]}], "links": [{"type": "udp"}]})",
        &error);
    ASSERT_TRUE(named) << error.toStdString();
    EXPECT_EQ(named->devices[1].name, QStringLiteral("device2"));
    EXPECT_EQ(named->devices[1].routedDevices[0].name, QStringLiteral("device3"));
    EXPECT_EQ(named->links[0].name, QStringLiteral("link1"));
}

TEST(SimConfigReader, RefusesMalformedInputWithItsPlace)
{
    // A valid link part to append, so that a row about devices fails for its own mistake and not
    // for a missing list. It has no comma or closing brace: the row supplies both.
    const QByteArray link = R"("links": [{"type": "tcp-server"}])";
    struct Case
    {
        QByteArray json;
        // A fragment the message has to contain, not the whole of it. Where it holds a path, the
        // indices count from zero: devices[0].noise[0][2] is the third number of the first sample.
        const char *error;
    };
    const Case cases[] = {
        {"", "not valid JSON"},
        {"{\"devices\": [", "not valid JSON"},
        {"[1, 2]", "must be a JSON object"},
        {"{" + link + "}", "devices: expected a list"},
        {R"({"devices": [{}]})", "links: expected a list"},
        {R"({"devices": [{}], "links": [], "extra": 1})", "unknown key \"extra\""},
        {R"({"devices": [{"adress": 3}], )" + link + "}", "devices[0]: unknown key \"adress\""},
        {R"({"devices": [{"address": 256}], )" + link + "}", "devices[0].address: expected"},
        {R"({"devices": [{"noise": [[1, 2]]}], )" + link + "}", "devices[0].noise[0]: expected"},
        {R"({"devices": [{"noise": [[1, 2, 65536]]}], )" + link + "}", "devices[0].noise[0][2]"},
        {R"({"devices": [{"address": 0}], )" + link + "}", "devices[0].address"},
        {R"({"devices": [{"address": 1.5}], )" + link + "}", "devices[0].address"},
        {R"({"devices": [{"address": "0xZZ"}], )" + link + "}", "devices[0].address"},
        {R"({"devices": [{"address": true}], )" + link + "}", "devices[0].address"},
        {R"({"devices": [{"serial": "123456789"}], )" + link + "}", "devices[0].serial"},
        {R"({"devices": [{"type": "12345"}], )" + link + "}", "devices[0].type"},
        {R"({"devices": [{"firmware": "1.2.3"}], )" + link + "}", "devices[0].firmware"},
        {R"({"devices": [{"model": "TOOLONGTEXT"}], )" + link + "}", "devices[0].model"},
        {R"({"devices": [{"devices": [{}]}], )" + link + "}", "only a router"},
        {R"({"devices": [{"router": true, "devices": [{"router": true, "devices": []}]}], )" +
             link + "}",
         "devices[0].devices[0].devices: a device behind a router cannot route"},
        {R"({"devices": [{"name": "x"}, {"name": "x"}], )" + link + "}",
         "devices[1].name: \"x\" is used twice"},
        {R"({"devices": [{"faults": {"noise": -1}}], )" + link + "}", "devices[0].faults.noise"},
        {R"({"devices": [{"faults": {"delayMs": 99999999}}], )" + link + "}",
         "devices[0].faults.delayMs"},
        {R"({"devices": [{"faults": {"commandDelayMs": {"x": 1}}}], )" + link + "}",
         "commandDelayMs"},
        {R"({"devices": [{"concentrator": {"burstLength": 0}}], )" + link + "}",
         "concentrator.burstLength"},
        {R"({"devices": [{"concentrator": {"messages": [{"data": "ABC"}]}}], )" + link + "}",
         "messages[0].data: expected pairs"},
        {R"({"devices": [{}], "links": [{}]})", "links[0].type: missing"},
        {R"({"devices": [{}], "links": [{"type": "serial"}]})", "links[0].type: expected"},
        {R"({"devices": [{}], "links": [{"type": "tcp-server", "address": "0.0.0.0"}]})",
         "links[0].address: expected a loopback address"},
        {R"({"devices": [{}], "links": [{"type": "tcp-server", "address": "192.168.1.2"}]})",
         "loopback"},
        {R"({"devices": [{}], "links": [{"type": "pty", "port": 3}]})", "no port"},
        {R"({"devices": [{}], "links": [{"type": "udp", "peer": "10.0.0.1:5"}]})", "links[0].peer"},
        {R"({"devices": [{}], "links": [{"type": "tcp-server", "faults": {"escapeBytes": true}}]})",
         "only devices"},
        {R"({"devices": [{}], "links": [{"type": "tcp-server", "script": [{"at": 5}]}]})",
         "either \"bytes\" or \"frame\""},
        {R"({"devices": [{}], "links": [{"type": "tcp-server", "script": [{"at": 5, "frame": {"dst": 1, "src": 2, "cmd": 3, "err": 0}}]}]})",
         "a command has no error byte"},
        {R"({"devices": [{}], "links": [{"type": "tcp-server", "script": [{"at": 5, "frame": {"dst": 1}}]}]})",
         "frame.src: missing"},
    };
    for (const Case &c : cases) {
        // Puts the JSON into the failure message. The checks below sit on the same lines for the
        // whole table, so the failing row could not be told otherwise.
        SCOPED_TRACE(c.json.toStdString());
        // A fresh string per row: a message left from the row before could otherwise satisfy the
        // check.
        QString error;
        EXPECT_FALSE(SimConfigReader::parse(c.json, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.error))) << error.toStdString();
    }
}

TEST(SimConfigReader, ReadsTheReaderKeysOfTheExample)
{
    QString error;
    const std::optional<SimConfig> c =
        SimConfigReader::parse(SimConfigReader::example().toUtf8(), &error);
    ASSERT_TRUE(c) << error.toStdString();
    const DeviceConfig &reader = c->devices[0];
    EXPECT_EQ(reader.updaterVersion, 0x0105);
    EXPECT_EQ(reader.commandErrors.value(20), 0x35);
    EXPECT_EQ(reader.mifareNoCardMs, 2000);
    EXPECT_EQ(reader.reportIntervalMs, 500);
    EXPECT_EQ(reader.progS, QByteArray::fromHex("0001123456789ABC"));
    ASSERT_EQ(reader.pollReplies.size(), 1u);
    EXPECT_EQ(reader.pollReplies[0].cmd, 65);
    ASSERT_EQ(reader.tags.size(), 4u);
    EXPECT_EQ(reader.tags[0].uid, QByteArray::fromHex("E004010012345678"));
    EXPECT_EQ(reader.tags[0].lockedBlocks, std::vector<int>{0});
    EXPECT_EQ(reader.tags[0].afi, 7);
    EXPECT_EQ(reader.tags[1].rssi, QByteArray::fromHex("3203"));
    EXPECT_EQ(reader.tags[1].enterMs, 2000);
    EXPECT_EQ(reader.tags[1].leaveMs, 8000);
    // 64 blocks of 16 bytes make 1024 bytes. Without a block size a tag gets four bytes per block,
    // as the memory row of RefusesBadReaderKeys shows: 2 blocks, at most 8 bytes.
    EXPECT_EQ(reader.tags[2].blockSize, 16); // a Mifare card
    EXPECT_EQ(reader.tags[2].blockCount, 64);
    EXPECT_EQ(reader.tags[3].accessPassword, 0x11223344u);
    EXPECT_EQ(reader.tags[3].killPassword, 0xCAFEBABEu);
    EXPECT_EQ(reader.tags[3].value16, 1234);
    EXPECT_FALSE(c->devices[2].groupAddress);
    EXPECT_EQ(c->timeScale, 1.0);
    // The default configuration is a demo: three transponders in the field.
    EXPECT_EQ(SimConfig::defaults().devices[0].tags.size(), 3u);
}

TEST(SimConfigReader, RefusesBadReaderKeys)
{
    const QByteArray link = R"("links": [{"type": "udp"}])";
    struct Case
    {
        QByteArray json;
        const char *error;
    };
    // Long values go one byte past their limit, at two hex digits a byte: 208 digits are 104 bytes
    // against 103 allowed, 102 digits are 51 against 50, and the 18 digits of memory are 9 against
    // 8. The raw strings around QByteArray(208, 'A') end and begin with a JSON quote, so the
    // digits land inside a JSON string; without these quotes the row would fail as bad JSON
    // instead.
    const Case cases[] = {
        {R"({"devices": [{"state": "sleeping"}], )" + link + "}",
         "devices[0].state: expected one of"},
        {R"({"devices": [{"baudChange": 1}], )" + link + "}", "devices[0].baudChange"},
        {R"({"devices": [{"errors": {"300": 1}}], )" + link + "}", "devices[0].errors"},
        {R"({"devices": [{"answerAs": {"2": 256}}], )" + link + "}", "devices[0].answerAs"},
        {R"({"devices": [{"updater": "1"}], )" + link + "}", "devices[0].updater"},
        {R"({"devices": [{"family": "lf"}], )" + link + "}", "devices[0].family"},
        {R"({"devices": [{"hfBlock": ")" + QByteArray(208, 'A') + R"("}], )" + link + "}",
         "devices[0].hfBlock: at most 103 bytes"},
        {R"({"devices": [{"powerTable": ")" + QByteArray(102, '0') + R"("}], )" + link + "}",
         "at most 50 bytes"},
        {R"({"devices": [{"pollReplies": [{"cmd": 1, "x": 2}]}], )" + link + "}",
         "pollReplies[0]: unknown key"},
        {R"({"devices": [{"tags": [{"type": 4}]}], )" + link + "}", "tags[0].uid: every tag"},
        {R"({"devices": [{"tags": [{"uid": ""}]}], )" + link + "}",
         "tags[0].uid: expected at least"},
        {R"({"devices": [{"tags": [{"uid": "01", "blockCount": 2, "memory": "000000000000000000"}]}], )" +
             link + "}",
         "tags[0].memory: at most 8 bytes"},
        {R"({"devices": [{"tags": [{"uid": "01", "blockCount": 2, "locked": [2]}]}], )" + link +
             "}",
         "tags[0].locked[0]"},
        {R"({"devices": [{"tags": [{"uid": "01", "rssi": "01"}]}], )" + link + "}",
         "tags[0].rssi: expected two bytes"},
        {R"({"devices": [{"tags": [{"uid": "01", "leaveMs": -2}]}], )" + link + "}",
         "tags[0].leaveMs"},
        {R"({"devices": [{"tags": [{"uid": "01", "name": "t"}, {"uid": "02", "name": "t"}]}], )" +
             link + "}",
         "tags[1].name: \"t\" is used twice"},
        {R"({"devices": [{}], "timeScale": 0, )" + link + "}", "timeScale: expected a number"},
        {R"({"devices": [{}], "timeScale": "fast", )" + link + "}", "timeScale"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json.toStdString());
        QString error;
        EXPECT_FALSE(SimConfigReader::parse(c.json, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.error))) << error.toStdString();
    }
}

TEST(SimConfigReader, RefusesTooLargeFilesAndTooManyThings)
{
    // One string serves all three steps. That works because each check looks for a different text,
    // which a message left from an earlier step does not contain.
    QString error;
    // One byte over the limit. Spaces alone are not valid JSON either, so a message about the size
    // shows that the length is tested before the content.
    EXPECT_FALSE(
        SimConfigReader::parse(QByteArray(SimConfigReader::MaxFileBytes + 1, ' '), &error));
    EXPECT_TRUE(error.contains(QLatin1String("larger than")));

    QByteArray many = "{\"devices\": [";
    // The <= makes one device too many: with a limit of 256, i runs from 0 to 256 and adds 257
    // entries, the first without a comma.
    for (int i = 0; i <= SimConfigReader::MaxDevices; ++i)
        many += i ? ",{}" : "{}";
    many += R"(], "links": [{"type": "udp"}]})";
    EXPECT_FALSE(SimConfigReader::parse(many, &error));
    // The number is spelled out here while the loop follows MaxDevices, so a change of the
    // constant needs this text changed too.
    EXPECT_TRUE(error.contains(QLatin1String("more than 256 devices"))) << error.toStdString();

    const QString missing = testsupport::scratchDir() + QStringLiteral("/missing.json");
    EXPECT_FALSE(SimConfigReader::readFile(missing, &error));
    EXPECT_TRUE(error.startsWith(missing));
}

TEST(SimConfigReader, ExampleRunsWithFreePorts)
{
    // Not const, because the ports are changed below. No error string is passed, so a failure here
    // gives no reason; ReadsTheExampleOfTheHelp parses the same text and prints it.
    std::optional<SimConfig> c =
        SimConfigReader::parse(SimConfigReader::example().toUtf8(), nullptr);
    ASSERT_TRUE(c);
    // Port 0 lets the system pick a free port, so the test does not collide with a program that
    // already uses the example's 2101. The loop needs a reference, else only copies would change.
    for (LinkConfig &l : c->links)
        l.port = 0;
    Simulator sim(*c);
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    EXPECT_TRUE(sim.device(QStringLiteral("behind")));
    // The system chooses the terminal's path, so only its beginning can be compared. The link is
    // used without a null check: the example must keep one named "serial".
    EXPECT_TRUE(sim.link(QStringLiteral("serial"))->endpoint().startsWith(QLatin1String("/dev/")));
    sim.stop();
    EXPECT_FALSE(sim.link(0)->isOpen());
}

} // namespace
