/*
 * Checks how address texts are read: prefixes before an '@', COM names, the kind of a whole text
 * with its IP or MAC part, and the split into host and port. Tables of texts go through several
 * reading functions at once, so that these are held to matching answers for one text. The last
 * test turns to the port list instead: it defines COM ports through an environment variable,
 * builds a map and a list on it, and looks for the names there.
 */
#include "AddressStrings.h"
#include "ComPortList.h"
#include "ComPortMap.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <arpa/inet.h>

#include <gtest/gtest.h>

using namespace addressstrings;

namespace {

TEST(AddressStrings, PrefixesAndComNames)
{
    // Two-digit prefixes are skipped repeatedly, here 21@ and then 30@; the single digit in 1@COM3
    // makes no prefix, so that text comes back whole.
    EXPECT_EQ(SkipAddressPrefixes("21@30@COM3"), "COM3");
    EXPECT_EQ(SkipAddressPrefixes("1@COM3"), "1@COM3");
    EXPECT_EQ(SkipAddressPrefixes(QString()), QString());
    // IsComPortName answers a text, where non-empty means yes. Letter case does not matter, and a
    // valid prefix such as 7F@ may stand in front.
    for (const char *yes : {"COM1", "com255", "7F@COM3", "Com12"})
        EXPECT_FALSE(IsComPortName(yes).isEmpty()) << yes;
    for (const char *no : {"COM1234", "COM", "COM1:", "1@COM3", "COMX"})
        EXPECT_TRUE(IsComPortName(no).isEmpty()) << no;
}

TEST(AddressStrings, KindsAndParts)
{
    struct Case
    {
        const char *text;
        int kind;
        // The numeric address without prefix and port. It stays empty for a host name, so an empty
        // ip does not rule out KindNetwork: localhost has that kind and no ip.
        const char *ip;
        // The normal form, two upper-case digits to a group: 0:20:4a:1:34:56 becomes
        // 00:20:4A:01:34:56.
        const char *mac;
    };
    const Case cases[] = {
        {"COM3", KindComPort, "", ""},
        {"192.168.0.1:10001", KindNetwork, "192.168.0.1", ""},
        {"21@192.168.0.1", KindNetwork, "192.168.0.1", ""},
        {"00:20:4a:12:34:56", KindMac, "", "00:20:4A:12:34:56"},
        {"0:20:4a:1:34:56", KindMac, "", "00:20:4A:01:34:56"},
        {"USBDLL", KindUsbRadio, "", ""},
        {"7F@USBDLL", KindUsbRadio, "", ""},
        {"C:\\data\\unit.defg", KindPath, "", ""},
        {"/home/op/unit.defg", KindPath, "", ""},
        {" OFFLINE", KindNone, "", ""},
        {"localhost", KindNetwork, "", ""},
        // A path holds a '/', never a drive colon: a name with a port is a
        // network address.
        {"localhost:2101", KindNetwork, "", ""},
        {"3F@localhost:2101", KindNetwork, "", ""},
        {"reader-7.example:10001", KindNetwork, "", ""},
        {"/home/op/unit 12:30.defg", KindPath, "", ""},
        {"localhost:70000", KindNone, "", ""},
        {"c:unit.defg", KindNone, "", ""},
        // A host name is classified by its form, never looked up: a name
        // the resolver does not know is still a network address (the
        // connection reports it when it opens).
        {"no-such-host.invalid", KindNetwork, "", ""},
        {"reader-7.plant_a.example", KindNetwork, "", ""},
        {"21@reader-7", KindNetwork, "", ""},
        {"bad host", KindNone, "", ""},
        {"-reader.example", KindNone, "", ""},
        {"reader..example", KindNone, "", ""},
        {"reader\u00e9", KindNone, "", ""},
        // Digits alone are no host (the system reads "2101" as 0.0.8.53);
        // a dotted short form still is.
        {"0", KindNone, "", ""},
        {"2101", KindNone, "", ""},
        {"129:2101", KindNone, "", ""},
        {"3F@999", KindNone, "", ""},
        {"2101.", KindNone, "", ""},
        {"127.1:2101", KindNetwork, "127.1", ""},
        {"00:20:40:12:34:56", KindMac, "", "00:20:40:12:34:56"},
        // A text is read whole: what follows a blank is no part of an
        // address, and makes the text none (the system's reading stops at
        // the blank: "7 " would be 0.0.0.7).
        {"7 ", KindNone, "", ""},
        {"129 ", KindNone, "", ""},
        {"0 ", KindNone, "", ""},
        {"129 x", KindNone, "", ""},
        {"7 :2101", KindNone, "", ""},
        {"1.2.3.4 foo", KindNone, "", ""},
        {"3F@10.0.0.5\tfoo:2101", KindNone, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(GetAddressKind(c.text), c.kind);
        EXPECT_EQ(GetIpAddress(c.text), QString::fromLatin1(c.ip));
        EXPECT_EQ(GetMacAddress(c.text), QString::fromLatin1(c.mac));
    }
    // A port out of range spoils the whole text: the IP part is not handed out with the bad port
    // cut off.
    EXPECT_TRUE(GetIpAddress("192.168.0.1:0").isEmpty());
    EXPECT_TRUE(GetIpAddress("192.168.0.1:70000").isEmpty());
    // The port is optional, so an empty suffix passes, but a colon without a number does not.
    EXPECT_TRUE(IsPortSuffix(""));
    EXPECT_TRUE(IsPortSuffix(":65535"));
    EXPECT_FALSE(IsPortSuffix(":65536"));
    EXPECT_FALSE(IsPortSuffix(":"));
    EXPECT_TRUE(IsHostPort("reader-7.example:10001"));
    EXPECT_FALSE(IsHostPort("reader.example:70000"));
    EXPECT_FALSE(IsHostPort(":10001"));
    EXPECT_FALSE(IsHostPort("2101:10001")) << "what Port Setup takes";
    // One label of a host name holds at most 63 characters: 64 letters fail, while 63 followed by
    // .example pass.
    const QString longLabel(64, u'a');
    EXPECT_FALSE(IsHostPort(longLabel));
    EXPECT_TRUE(IsHostPort(longLabel.left(63) + QStringLiteral(".example")));
    EXPECT_FALSE(IsHostPort(QString(254, u'a')));
}

TEST(AddressStrings, ParseHostPortLimits)
{
    HostPort hp;
    ASSERT_TRUE(ParseHostPort("10.0.0.5:10001", &hp));
    EXPECT_EQ(hp.host, "10.0.0.5");
    EXPECT_EQ(hp.port, 10001);
    // sin_port is in network byte order and has to be turned before comparing. s_addr needs no
    // turning, as inet_addr answers in network order too.
    EXPECT_EQ(ntohs(hp.address.sin_port), 10001);
    EXPECT_EQ(hp.address.sin_addr.s_addr, inet_addr("10.0.0.5"));
    // hp still holds 10001 from the call before, so the 0 shows that the port is written even when
    // the text names none.
    ASSERT_TRUE(ParseHostPort("10.0.0.5", &hp));
    EXPECT_EQ(hp.port, 0) << "the TCP port then uses 2101";
    EXPECT_TRUE(ParseHostPort("usbdll", &hp));
    ASSERT_TRUE(ParseHostPort("localhost:77", &hp));
    EXPECT_EQ(hp.address.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
    // no-such-host.invalid is a network address by its form in the table of kinds, yet fails here,
    // because ParseHostPort has to fill in a numeric address for it.
    for (const char *bad :
         {"host:123456", "10.0.0.5:0", "10.0.0.5:70000", "10.0.0.5:12a", "no-such-host.invalid",
          "0", "2101:2101", "7 ", "0 :2101", "1.2.3.4 foo", "0x7f000001 x"})
        EXPECT_FALSE(ParseHostPort(bad, &hp)) << bad;
}

// The part behind a host follows one rule wherever it is read: empty, or
// ':' and a port. "host:" is no network address, so Port Setup names it
// instead of connecting to the default port.
TEST(AddressStrings, OnePortRuleForEveryReading)
{
    struct Case
    {
        const char *text;
        // The one answer expected from all four readings below.
        bool address;
        // 0 where the text names no port; compared only when address is true.
        quint16 port;
    };
    const Case cases[] = {
        {"localhost", true, 0},        {"localhost:2101", true, 2101}, {"10.0.0.5", true, 0},
        {"10.0.0.5:1", true, 1},       {"usbdll:7", true, 7},          {"localhost:", false, 0},
        {"10.0.0.5:", false, 0},       {"3F@localhost:", false, 0},    {"usbdll:", false, 0},
        {"localhost: 12", false, 0},   {"localhost:+12", false, 0},    {"localhost:0", false, 0},
        {"localhost:65536", false, 0}, {"localhost:2101:", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        // The suffix starts at the first colon behind the prefixes and keeps that colon:
        // 3F@localhost: leaves ":", localhost leaves an empty text, and localhost:2101: leaves
        // ":2101:", which is no port.
        const int colon = SkipAddressPrefixes(text).indexOf(u':');
        const QString suffix = colon < 0 ? QString() : SkipAddressPrefixes(text).mid(colon);
        EXPECT_EQ(IsPortSuffix(suffix), c.address);
        EXPECT_EQ(IsHostPort(text), c.address);
        EXPECT_EQ(GetAddressKind(text) != KindNone, c.address);
        HostPort hp;
        // The lookup passed in answers loopback for whatever name it gets, so the result hangs on
        // the form of the text and not on the resolver of the machine.
        EXPECT_EQ(ParseHostPort(text, &hp,
                                [](const QString &, in_addr *a) {
                                    a->s_addr = htonl(INADDR_LOOPBACK);
                                    return true;
                                }),
                  c.address);
        if (c.address) {
            EXPECT_EQ(hp.port, c.port);
        }
    }
}

TEST(ComPortList, NamesFromTheComPortMap)
{
    const QString dir = testsupport::scratchDir();
    const QString a = dir + "/ttyA", b = dir + "/ttyB";
    // Plain files serve as the devices; opening them for writing only makes them exist.
    QFile(a).open(QIODevice::WriteOnly);
    QFile(b).open(QIODevice::WriteOnly);
    // COM12 comes first here, and com7 is in lower case. The list must answer COM7 ahead of COM12,
    // which sorting the names as text would turn round.
    qputenv("TAVRO_COMPORTS", QStringLiteral("COM12=%1;com7=%2").arg(a, b).toUtf8());
    ComPortMap map(dir + "/comports.ini");
    ComPortList list(&map);
    const int n = list.GetComPortCount();
    // The names are searched for, since the list may hold further ports; -1 means not found.
    int seven = -1, twelve = -1;
    for (int i = 0; i < n; ++i) {
        if (list.GetComPortName(i) == "COM7")
            seven = i;
        if (list.GetComPortName(i) == "COM12")
            twelve = i;
    }
    // Removed ahead of the asserts: a failing ASSERT leaves the test at once, and the variable
    // would stay set for the tests after it.
    qunsetenv("TAVRO_COMPORTS");
    ASSERT_GE(seven, 0);
    ASSERT_GT(twelve, seven) << "sorted by number";
    EXPECT_FALSE(list.GetComPortDisplayName(seven).isEmpty());
    // n is one past the last index. An index outside the list, on either side, gives an empty
    // text.
    EXPECT_TRUE(list.GetComPortFriendlyName(n).isEmpty());
    EXPECT_TRUE(list.GetComPortDisplayName(-1).isEmpty());
}

} // namespace
