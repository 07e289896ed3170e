/*
 * Checks how a text listing radios is turned into radio records and error messages. A newline or
 * '|' ends an entry and ';' separates its key=value fields. A bad entry adds an error and is
 * dropped while the others still count, so the tests compare both lists after a single parse call.
 * Hosts must be loopback unless an allowRemote entry lifts that for the whole text, and the size
 * of the text and the number of radios are limited.
 */
#include "RadioConfig.h"
#include "V7wLib.h"

#include <gtest/gtest.h>

using usbradio::RadioConfigReader;

TEST(RadioConfig, ReadsEveryFieldOfARadio)
{
    // The entries also vary the form: a comment line, keys in capitals, blanks round fields, a
    // carriage return, a trailing ';', and a '|' in place of a newline.
    const auto config = RadioConfigReader::parse(
        "# bench\n"
        "serial=0815AB; name = Bench reader ;endpoint=127.0.0.1:10001\r\n"
        "SERIAL=C1;Name=RS485 adapter;endpoint=localhost:2;converter=1;baud=38400;resetDelay=0|"
        "serial=T; endpoint=[::1]:65535; type=65535\n"
        "serial=N;endpoint=127.9.8.7:5;type=-2;\n");
    ASSERT_TRUE(config.errors.empty()) << config.errors.front();
    ASSERT_EQ(config.radios.size(), 4u);
    const auto &a = config.radios[0];
    EXPECT_EQ(a.serialNumber, "0815AB");
    EXPECT_EQ(a.name, "Bench reader");
    EXPECT_EQ(a.host, "127.0.0.1");
    EXPECT_EQ(a.port, 10001);
    // The first entry gives neither type nor resetDelay, so these two are the defaults.
    EXPECT_EQ(a.deviceType, 1);
    EXPECT_EQ(a.resetDelayMs, 2000);
    const auto &c = config.radios[1];
    EXPECT_EQ(c.deviceType, V7W_DEVICE_TYPE_CONVERTER);
    EXPECT_EQ(c.baudRate, 38400);
    EXPECT_EQ(c.resetDelayMs, 0);
    EXPECT_EQ(config.radios[2].host, "::1");
    EXPECT_EQ(config.radios[2].deviceType, -1); // 65535 is the 16-bit pattern of -1
    EXPECT_EQ(config.radios[3].deviceType, -2);
    EXPECT_FALSE(config.allowRemote);
}

// Each malformed line is refused on its own; the good line around it counts.
TEST(RadioConfig, RefusesMalformedLinesOneByOne)
{
    struct Case
    {
        const char *line;
        const char *why;
    };
    const std::string longText(256, 'x');
    const std::string longSerial = "serial=" + longText + ";endpoint=127.0.0.1:1";
    const std::string longLine =
        "serial=L;name=" + std::string(5000, 'n') + ";endpoint=127.0.0.1:1";
    const std::string controlName = std::string("serial=Z;name=a\x01z;endpoint=127.0.0.1:1");
    const Case cases[] = {
        {"serial=A", "no endpoint"},
        {"endpoint=127.0.0.1:1", "no serial"},
        {"serial=;endpoint=127.0.0.1:1", "empty serial"},
        {"serial=A;endpoint=127.0.0.1", "no port"},
        {"serial=A;endpoint=127.0.0.1:0", "port 0"},
        {"serial=A;endpoint=127.0.0.1:65536", "port too big"},
        {"serial=A;endpoint=127.0.0.1:12x", "port not a number"},
        {"serial=A;endpoint=:80", "no host"},
        {"serial=A;endpoint=::1:80", "v6 without brackets"},
        {"serial=A;endpoint=[::1]80", "bracket without colon"},
        {"serial=A;endpoint=10.0.0.1:80", "not loopback"},
        {"serial=A;endpoint=example.org:80", "a name other than localhost"},
        {"serial=A;endpoint=127.0.0.1:1;type=70000", "type out of range"},
        {"serial=A;endpoint=127.0.0.1:1;type=", "empty type"},
        {"serial=A;endpoint=127.0.0.1:1;converter=2", "converter not 0/1"},
        {"serial=A;endpoint=127.0.0.1:1;baud=0", "baud 0"},
        {"serial=A;endpoint=127.0.0.1:1;baud=-9600", "negative baud"},
        {"serial=A;endpoint=127.0.0.1:1;resetDelay=600001", "delay too long"},
        {"serial=A;endpoint=127.0.0.1:1;colour=red", "unknown key"},
        {"serial=A;endpoint=127.0.0.1:1;serial=B", "key twice"},
        {"serial=A;endpoint=127.0.0.1:1;oops", "field without ="},
        {"serial=A;endpoint=127.0.0.1:1;allowRemote=1", "option mixed into a radio"},
        {"allowRemote=yes", "option not 0/1"},
        {longSerial.c_str(), "serial over 255 bytes"},
        {longLine.c_str(), "line over the line limit"},
        {controlName.c_str(), "control character in a name"},
    };
    for (const Case &c : cases) {
        const std::string text = std::string(c.line) + "\nserial=GOOD;endpoint=127.0.0.1:9\n";
        const auto config = RadioConfigReader::parse(text);
        EXPECT_EQ(config.errors.size(), 1u) << c.why;
        ASSERT_EQ(config.radios.size(), 1u) << c.why;
        EXPECT_EQ(config.radios[0].serialNumber, "GOOD") << c.why;
        if (!config.errors.empty()) {
            // rfind with position 0 can match only at the start, so this tests the prefix.
            EXPECT_EQ(config.errors[0].rfind("line 1: ", 0), 0u) << config.errors[0];
        }
    }
}

TEST(RadioConfig, AllowRemoteAppliesToTheWholeList)
{
    // The remote endpoint of A stands before allowRemote, so hosts can be judged only once the
    // whole text is read.
    const auto config = RadioConfigReader::parse("serial=A;endpoint=192.0.2.7:4001\nallowRemote=1\n"
                                                 "serial=B;endpoint=[2001:db8::1]:4001\n");
    EXPECT_TRUE(config.errors.empty());
    EXPECT_TRUE(config.allowRemote);
    EXPECT_EQ(config.radios.size(), 2u);
}

TEST(RadioConfig, BoundsTheListAndItsRadios)
{
    // One byte over the limit: the text would otherwise be a mere comment, so the error comes from
    // its size alone.
    const std::string big(RadioConfigReader::kMaxConfigBytes + 1, '#');
    auto config = RadioConfigReader::parse(big);
    EXPECT_TRUE(config.radios.empty());
    EXPECT_EQ(config.errors.size(), 1u);

    std::string many;
    // The <= makes one radio more than the limit: with 1000 allowed, S0 to S999 are kept and S1000
    // is refused.
    for (size_t i = 0; i <= RadioConfigReader::kMaxRadios; ++i)
        many += "serial=S" + std::to_string(i) + ";endpoint=127.0.0.1:9\n";
    many += "serial=S0;endpoint=127.0.0.1:9\n";
    config = RadioConfigReader::parse(many);
    EXPECT_EQ(config.radios.size(), RadioConfigReader::kMaxRadios);
    // S0 comes again when the list is already full and still gets "listed twice", so the repeat is
    // looked for before the limit.
    ASSERT_EQ(config.errors.size(), 2u); // the 1001st radio and the repeated serial
    EXPECT_NE(config.errors[0].find("more than"), std::string::npos);
    EXPECT_NE(config.errors[1].find("listed twice"), std::string::npos);
}

TEST(RadioConfig, EmptyTextListsNoRadio)
{
    for (const char *text : {"", "\n\n", "# nothing\n", "|||", " ; ; "}) {
        const auto config = RadioConfigReader::parse(text);
        EXPECT_TRUE(config.radios.empty()) << text;
        EXPECT_TRUE(config.errors.empty()) << text;
    }
}

TEST(RadioConfig, LoopbackHosts)
{
    for (const char *h : {"localhost", "LocalHost", "127.0.0.1", "127.255.1.2", "::1"})
        EXPECT_TRUE(RadioConfigReader::isLoopbackHost(h)) << h;
    for (const char *h : {"128.0.0.1", "0.0.0.0", "::", "::ffff:127.0.0.1x", "host", ""})
        EXPECT_FALSE(RadioConfigReader::isLoopbackHost(h)) << h;
}
