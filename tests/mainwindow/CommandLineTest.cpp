/*
 * Checks how a command line is split into arguments, searched for switches and read for connection
 * settings. The tables pair an input line with its expected result, and each check streams that
 * line so a failure names its case. Splitting and switch lookups work straight from the
 * constructed object, while connection values are checked after parseCommandLine has run. That
 * call takes a trace object and a message box callback, which the tests replace with lambdas so
 * that errors and trace text can be captured without a window.
 */
#include "CommandLine.h"
#include "modDebugOutput.h"

#include <gtest/gtest.h>

#include <QByteArray>

namespace {

struct TokenCase
{
    const char *line;
    QStringList args;
};

TEST(CommandLineTest, SplitsAtBlanksAndQuotes)
{
    const TokenCase cases[] = {
        {"", {}},
        {"   ", {}},
        {"a \"b c\" c", {"a", "b c", "c"}},
        {"-c3f@com4 -b9600", {"-c3f@com4", "-b9600"}},
        {"  two   blanks  ", {"two", "blanks"}},
        // Only the blank separates.
        {"a\tb c", {"a\tb", "c"}},
        // A quote inside a plain argument is dropped and starts no quoting.
        {"ab\"cd ef\"", {"abcd", "ef"}},
        // A closing quote followed by text ends the argument.
        {"\"x y\"z w", {"x y", "z", "w"}},
        // An open quote at the end still counts.
        {"a \"b c", {"a", "b c"}},
        {"\"\"", {""}},
    };
    for (const TokenCase &c : cases) {
        const CommandLine line(QString::fromLatin1(c.line));
        // The static splitter and the member count are checked against the same list, so the two
        // cannot drift apart.
        EXPECT_EQ(CommandLine::arguments(line.line()), c.args) << c.line;
        EXPECT_EQ(line.commandLineArgCount(), c.args.size()) << c.line;
    }
    const CommandLine line(QStringLiteral("a \"b c\" c"));
    // Arguments count from 1: of a, "b c" and c, number 2 is "b c". Numbers 0 and 4 lie outside
    // and give an empty string; QString's comparison does not tell null from empty here.
    EXPECT_EQ(line.commandLineArg(2), QStringLiteral("b c"));
    EXPECT_EQ(line.commandLineArg(4), QString());
    EXPECT_EQ(line.commandLineArg(0), QString());
}

TEST(CommandLineTest, JoinsArgvSoThatItSplitsBack)
{
    const QStringList argv = {"-nologo", "/tmp/my folder/x.ini", "", "-c3f@com4"};
    const QString line = CommandLine::joinArguments(argv);
    // The blank in the path and the empty argument both need quotes: without them the path would
    // split in two and the empty entry would vanish.
    EXPECT_EQ(line, QStringLiteral("-nologo \"/tmp/my folder/x.ini\" \"\" -c3f@com4"));
    EXPECT_EQ(CommandLine::arguments(line), argv);
}

TEST(CommandLineTest, SwitchCaseRules)
{
    // The first three switches are matched by case and must be missed in this spelling; the other
    // four are found whatever their case.
    const CommandLine upper(
        QStringLiteral("-SERVER -FFT -MyIniFile -NOLOGO -AutoLog -DebugOutput -DOWSER"));
    EXPECT_FALSE(upper.server());
    EXPECT_FALSE(upper.fft());
    EXPECT_FALSE(upper.myIniFile());
    EXPECT_TRUE(upper.noLogo());
    EXPECT_TRUE(upper.autoLog());
    EXPECT_TRUE(upper.debugOutput());
    EXPECT_TRUE(upper.dowser());

    // The 7 after -mirsekvoto does not prevent the match, but capitals do.
    const CommandLine lower(QStringLiteral("-server -fft -myinifile -mirsekvoto7"));
    EXPECT_TRUE(lower.server());
    EXPECT_TRUE(lower.fft());
    EXPECT_TRUE(lower.myIniFile());
    EXPECT_TRUE(lower.accessLevelSwitch());
    EXPECT_FALSE(CommandLine(QStringLiteral("-MIRSEKVOTO")).accessLevelSwitch());

    // Found anywhere, also inside a quoted path.
    const CommandLine path(CommandLine::joinArguments({"/home/x/my -nologo dir/file"}));
    EXPECT_TRUE(path.noLogo());
}

struct PortCase
{
    const char *line;
    // Read as hexadecimal: "3f" gives 0x3F, which is 63.
    int destination;
    int comPort;
    const char *host;
    int tcpPort;
    // 0 when no connection was named, 1 for a com port, 2 for a host, even an empty one as in
    // "-c".
    int connectionType;
    int baud;
    int boxes;
};

TEST(CommandLineTest, ReadsConnectionAndBaudRate)
{
    // An error leaves the values read before it in place: "-c3f@com99999" keeps destination 0x3F
    // but sets neither port nor type. The 16-bit limit does not hold for the baud rate, as 115200
    // is accepted.
    const PortCase cases[] = {
        {"-c:3f@com4", 0x3F, 4, "", 0, 1, 0, 0},
        {"-C3F@COM4", 0x3F, 4, "", 0, 1, 0, 0},
        {"/c2@3f@com3", 0x3F, 3, "", 0, 1, 0, 0},
        {"-c5", 0, 5, "", 0, 1, 0, 0},
        {"-c0@com2", 0, 2, "", 0, 1, 0, 0},
        {"-c1@192.168.10.7:10001", 1, 0, "192.168.10.7", 10001, 2, 0, 0},
        {"-c10.5", 0, 0, "10.5", 0, 2, 0, 0},
        {"-c", 0, 0, "", 0, 2, 0, 0},
        {"-c3f@127.0.0.1:2101", 0x3F, 0, "127.0.0.1", 2101, 2, 0, 0},
        {"-b115200", 0, 0, "", 0, 0, 115200, 0},
        {"/B9600", 0, 0, "", 0, 0, 9600, 0},
        {"-bfast", 0, 0, "", 0, 0, 0, 0},
        // A later argument overwrites; the type only when it names one.
        {"-c5 -c3f@com2 -b9600 -b19200", 0x3F, 2, "", 0, 1, 19200, 0},
        // Too large for 16 bits: the box, and the port stays unset.
        {"-c12345@com1", 0, 0, "", 0, 0, 0, 1},
        {"-c3f@com99999", 0x3F, 0, "", 0, 0, 0, 1},
        {"-b99999999999", 0, 0, "", 0, 0, 0, 1},
        {"-c1@host:port", 1, 0, "host", 0, 2, 0, 1},
        {"-ccomx", 0, 0, "", 0, 0, 0, 1},
        // Other arguments are not read here.
        {"-nologo -xyz file.txt", 0, 0, "", 0, 0, 0, 0},
    };
    for (const PortCase &c : cases) {
        // A new object for each case, so no values carry over from the previous one.
        CommandLine line(QString::fromLatin1(c.line));
        modDebugOutput trace(QStringLiteral("Tavro"), [](const QByteArray &) {});
        QStringList boxes;
        line.parseCommandLine(trace, [&](const QString &text, const QString &, int style) {
            EXPECT_EQ(style, MsgBox::OkOnly);
            boxes.append(text);
            return MsgBox::Ok;
        });
        const CommandLine::Connection &v = line.connection();
        EXPECT_EQ(v.cmdLineDestination, c.destination) << c.line;
        EXPECT_EQ(v.cmdLineComPort, c.comPort) << c.line;
        EXPECT_EQ(v.cmdLineHost, QString::fromLatin1(c.host)) << c.line;
        EXPECT_EQ(v.cmdLineTcpPort, c.tcpPort) << c.line;
        EXPECT_EQ(v.cmdLineConnectionType, c.connectionType) << c.line;
        EXPECT_EQ(v.cmdLineBaudRate, c.baud) << c.line;
        EXPECT_EQ(boxes.size(), c.boxes) << c.line;
    }
}

TEST(CommandLineTest, ErrorBoxNamesTheProcedure)
{
    // Both arguments fail, and two boxes are expected in argument order: the first error must not
    // stop the parsing. 1e12 counts as a number in exponent form, hence an overflow.
    CommandLine line(QStringLiteral("-c12345@com1 -b1e12"));
    modDebugOutput trace(QStringLiteral("Tavro"), [](const QByteArray &) {});
    QStringList boxes;
    line.parseCommandLine(trace, [&](const QString &text, const QString &, int) {
        boxes.append(text);
        return MsgBox::Ok;
    });
    EXPECT_EQ(
        boxes,
        (QStringList{QStringLiteral("Error 6 (Overflow) in checkCommandlinePort(MDIForm1)"),
                     QStringLiteral("Error 6 (Overflow) in checkCommandlineBaudrate(MDIForm1)")}));
}

TEST(CommandLineTest, TracesWhatItReads)
{
    QByteArray out;
    modDebugOutput trace(QStringLiteral("Tavro"), [&](const QByteArray &b) { out += b; });
    // Must be set before parsing, because the trace is written while the arguments are read.
    trace.debugOutputEnabled = true;
    CommandLine line(QStringLiteral("-c3f@com4 -c1@10.0.0.2:7 -b57600"));
    line.parseCommandLine(trace, [](const QString &, const QString &, int) { return MsgBox::Ok; });
    EXPECT_TRUE(out.contains("commandline -c3f@com4 -c1@10.0.0.2:7 -b57600")) << out.constData();
    // Port 4 comes from the first -c argument and the address from the second, so each is traced
    // as it is read, not just the final result.
    EXPECT_TRUE(out.contains("serial port: 4"));
    EXPECT_TRUE(out.contains("ip-address: 10.0.0.2"));
    EXPECT_TRUE(out.contains("tcp port: 7"));
    EXPECT_TRUE(out.contains("bps:57600"));
}

} // namespace
