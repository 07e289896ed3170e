/*
 * Feeds command lines, option-file lines, option files and preset-argument files to a
 * CAppCommandLineInfo and compares its public fields with what each input should leave in them. A
 * large table covers single options and their limits, while separate tests cover plain arguments,
 * option files, preset arguments read out of chunk containers, and the help text. The fixture
 * replaces the help display by a counter, so a refused option shows up as a flag and a count and
 * opens no box. A parser object gathers values across calls, so the tests take a fresh one
 * wherever an earlier result could colour the next.
 */
#include "CAppCommandLineInfo.h"
#include "CChunkFile.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The presenter captures this, so a Parsed has to stay where it was built, as the tests' local
// variables do.
struct Parsed
{
    CAppCommandLineInfo info;
    // Number of times the presenter ran. m_bHelpShown alone could not tell one showing from two.
    int helpCount = 0;
    Parsed()
    {
        // Runs in the constructor body, when helpCount is already initialised and before a test
        // can parse anything that asks for the help.
        info.setHelpPresenter([this](const QString &) { ++helpCount; });
    }
};

// Splits a command line the way the program receives it (no shell).
QStringList args(const char *line)
{
    // splitCommand drops the double quotes and keeps blanks inside them, so the table line -c"7 "
    // arrives as the one argument "-c7 " with its trailing blank, while "-c2 -c3F@foo:" arrives as
    // two.
    return QProcess::splitCommand(QString::fromLatin1(line));
}

using Check = std::function<bool(const CAppCommandLineInfo &)>;

} // namespace

// Runs each line through a parser of its own and compares the help flag and, where a check is
// given, the fields the line should set or leave alone.
TEST(CommandLine, OptionTable)
{
    // One table row: the command line as typed, whether the help must come up, and an optional
    // check of the fields. A nullptr check means that only the help state matters.
    struct Case
    {
        const char *line;
        bool help;
        Check check;
    };
    // Builds a check for the port text alone. It captures the pointer and not the characters,
    // which is enough because the callers pass string literals.
    const auto port = [](const char *p) {
        return [p](const CAppCommandLineInfo &i) { return i.m_strPort == QLatin1String(p); };
    };
    // Rows often come in pairs round a limit: 300 and 921600 are accepted baud rates, 299 and
    // 921601 bring the help, and after the refused 299 the rate is still 115200. Letters are
    // case-sensitive, so -b works and -B does not, and -XBD works and -xbd does not. A bus address
    // is read as hexadecimal: -a3F gives 0x3F, and -a100 is refused and leaves 0.
    const Case cases[] = {
        {"-b299", true, [](auto &i) { return i.m_nBaudRate == 115200; }},
        {"-b921600", false, [](auto &i) { return i.m_nBaudRate == 921600; }},
        {"-b300", false, [](auto &i) { return i.m_nBaudRate == 300; }},
        {"-b921601", true, nullptr},
        {"-b9600x", true, nullptr},
        {"-b", true, nullptr},
        {"-B9600", true, nullptr},
        {"-c2", false, port("COM2")},
        {"-c:2", false, port("COM2")},
        {"-c=2", false, port("COM2")},
        {"/c128", false, port("COM128")},
        // Digits alone that are no COM number are no host either: kept, and
        // refused.
        {"-c0", false, [](auto &i) { return i.m_strPort == "0" && i.m_refusedPort == "0"; }},
        {"-c129", false, [](auto &i) { return i.m_strPort == "129" && i.m_refusedPort == "129"; }},
        {"-c:2101", false, [](auto &i) { return i.m_refusedPort == "2101"; }},
        {"-c192.168.0.1", false,
         [](auto &i) { return i.m_strPort == "192.168.0.1" && i.m_refusedPort.isEmpty(); }},
        // Blanks round the text are dropped (a pasted address), as a blank
        // before a COM number always was; anything else behind an address
        // makes the text none, and refused (the system would read "7 " as
        // 0.0.0.7 and "1.2.3.4 foo" as 1.2.3.4).
        {"-c\"7 \"", false,
         [](auto &i) { return i.m_strPort == "COM7" && i.m_refusedPort.isEmpty(); }},
        {"-c\"129 \"", false,
         [](auto &i) { return i.m_strPort == "129" && i.m_refusedPort == "129"; }},
        {"-c\"0 \"", false, [](auto &i) { return i.m_refusedPort == "0"; }},
        {"-c\"129 x\"", false, [](auto &i) { return i.m_refusedPort == "129 x"; }},
        {"-c\"7 :2101\"", false, [](auto &i) { return i.m_refusedPort == "7 :2101"; }},
        {"-c\"1.2.3.4 foo\"", false, [](auto &i) { return i.m_refusedPort == "1.2.3.4 foo"; }},
        {"-c\" 192.168.0.1:10001\t\"", false,
         [](auto &i) { return i.m_strPort == "192.168.0.1:10001" && i.m_refusedPort.isEmpty(); }},
        {"-c\"3F@COM2 \"", false,
         [](auto &i) {
             // Three results of one argument: the trailing blank is gone, the port is not refused,
             // and the device address before the @ has switched the automatic start on without an
             // -autostart option.
             return i.m_strPort == "3F@COM2" && i.m_refusedPort.isEmpty() && i.m_bAutoStart;
         }},
        // Without its text: the help, as for an option without its number.
        {"-c", true, nullptr},
        {"-c:", true, nullptr},
        {"-c\" \"", true, nullptr},
        // A text that names no connection is kept, and refused; the last -c
        // given counts.
        {"-cfoo:", false,
         [](auto &i) { return i.m_strPort == "foo:" && i.m_refusedPort == "foo:"; }},
        {"-c2 -c3F@foo:", false,
         [](auto &i) { return i.m_refusedPort == "3F@foo:" && i.m_bAutoStart; }},
        {"-cfoo: -c2", false,
         [](auto &i) { return i.m_strPort == "COM2" && i.m_refusedPort.isEmpty(); }},
        {"-cmyhost:10001", false, [](auto &i) { return i.m_refusedPort.isEmpty(); }},
        // A device address alone: the stored port, as Tavro hands over a
        // connection it cannot share.
        {"/c3F@", false,
         [](auto &i) {
             // With nothing behind the @ the text is kept as it stands and is not refused,
             // although a bare -c without text brings the help.
             return i.m_strPort == "3F@" && i.m_refusedPort.isEmpty() && i.m_bAutoStart;
         }},
        {"/c01@3F@", false, [](auto &i) { return i.m_refusedPort.isEmpty(); }},
        {"-c3F@COM2 -autostart", false,
         [](auto &i) { return i.m_strPort == "3F@COM2" && i.m_bAutoStart; }},
        {"-c3F@COM2", false, [](auto &i) { return i.m_strPort == "3F@COM2" && i.m_bAutoStart; }},
        {"-c@COM2", false, [](auto &i) { return i.m_strPort == "@COM2" && !i.m_bAutoStart; }},
        {"-compiler:x", false,
         [](auto &i) { return i.m_strPort == "ompiler:x" && !i.m_bCompilerSet; }},
        {"-COMPILER:dcc", false,
         [](auto &i) { return i.m_strCompiler == "dcc" && i.m_bCompilerSet; }},
        {"-a", true, nullptr},
        {"-a3F", false, [](auto &i) { return i.m_nBusAddress == 0x3F; }},
        {"-a100", true, [](auto &i) { return i.m_nBusAddress == 0; }},
        {"-PW", false, [](auto &i) { return i.m_strServicePassword.isEmpty(); }},
        {"-SS=sel", false, [](auto &i) { return i.m_strServiceSelector == "sel"; }},
        {"-SB", false, [](auto &i) { return i.m_nUpdateBaud == 115200; }},
        {"-SB57600", false, [](auto &i) { return i.m_nUpdateBaud == 57600; }},
        {"-SB:57600", false, [](auto &i) { return i.m_nUpdateBaud == 57600; }},
        {"-SBx", true, [](auto &i) { return i.m_nUpdateBaud == 0; }},
        {"-xbd", true, [](auto &i) { return !i.m_bExtendedBaud; }},
        {"-XBD", false, [](auto &i) { return i.m_bExtendedBaud; }},
        {"-delay:1500", false, [](auto &i) { return i.m_nPortDelay == 25; }},
        {"-delay:999", false, [](auto &i) { return i.m_nPortDelay == 999; }},
        {"-delay:x", true, nullptr},
        {"-L", false,
         [](auto &i) { return i.m_strLogFile == CAppCommandLineInfo::defaultLogFile(); }},
        {"-L:trace.txt", false, [](auto &i) { return i.m_strLogFile == "trace.txt"; }},
        {"-v", false, [](auto &i) { return i.m_nVerbose == 1; }},
        {"-v3", false, [](auto &i) { return i.m_nVerbose == 3; }},
        {"-vx", true, nullptr},
        {"-SN -SR -autoinc -BATCHMODE -hidetree -zuxmode -holdopen", false,
         [](auto &i) {
             // The flags are joined in one check, so a failure names the line but not the flag
             // that is missing. A new switch without a value can be added here on both sides.
             return i.m_bIgnoreSerial && i.m_bRewriteSame && i.m_bAutoIncrement && i.m_bBatchMode &&
                    i.m_bHideTree && i.m_bZuxMode && i.m_bHoldOpen;
         }},
        {"-?", true, nullptr},
        {"-unknown -? -xbd", true, nullptr},
        // Tavro's newer form, each transport, and its older form.
        {"/c3F@COM3 /b9600 -autostart -hidetree", false,
         [](auto &i) {
             // The options may be introduced by a slash or a dash in the same line. The address 3F
             // stays part of m_strPort and is not split off.
             return i.m_strPort == "3F@COM3" && i.m_nBaudRate == 9600 && i.m_bAutoStart &&
                    i.m_bHideTree;
         }},
        {"/c05@3F@COM3 /b9600 -autostart -hidetree", false,
         [](auto &i) { return i.m_strPort == "05@3F@COM3" && i.m_bAutoStart; }},
        {"/c3F@myhost:10001 -autostart -hidetree", false,
         [](auto &i) { return i.m_strPort == "3F@myhost:10001" && i.m_nBaudRate == 115200; }},
        {"/c3F@USBDLL -autostart -hidetree", false, port("3F@USBDLL")},
        {"/c3F@127.0.0.1:11111 -autostart -hidetree", false, port("3F@127.0.0.1:11111")},
        {"/c3F@ -autostart -hidetree", false, port("3F@")},
        {"/c3 /b9600", false,
         [](auto &i) { return i.m_strPort == "COM3" && i.m_nBaudRate == 9600 && !i.m_bAutoStart; }},
        {"/cmyhost:10001", false,
         [](auto &i) { return i.m_strPort == "myhost:10001" && !i.m_bAutoStart; }},
    };
    for (const Case &c : cases) {
        // A new parser for each row, so that a port, rate or help flag left by one row cannot make
        // the next one pass.
        Parsed p;
        p.info.ParseCommandLine(args(c.line));
        EXPECT_EQ(p.info.m_bHelpShown, c.help) << c.line;
        // Several reasons for the help in one line still show it once: "-unknown -? -xbd" has
        // three, and the presenter may run one time at most.
        EXPECT_LE(p.helpCount, 1) << c.line;
        // Calling an empty std::function throws std::bad_function_call, so rows with nullptr have
        // to be skipped here.
        if (c.check) {
            EXPECT_TRUE(c.check(p.info)) << c.line;
        }
    }
}

// Plain arguments name the file to open. The first half gives them on the command line, the second
// half presets them line by line before the command line is parsed.
TEST(CommandLine, PlainArgumentsAndFileToOpen)
{
    Parsed p;
    p.info.ParseCommandLine(args("first.defg -c2 second.dfg"));
    // Two plain arguments stand round an option, and the later one wins.
    EXPECT_EQ(p.info.m_strFileName, QStringLiteral("second.dfg"));
    EXPECT_EQ(p.info.m_nShellCommand, CCommandLineParser::FileOpen);

    // A preset plain argument is opened only when the real command line has
    // an argument; option-file lines are never plain arguments.
    Parsed q;
    // Goes in with blanks round it. It is replaced by the next plain line, so the name expected at
    // the end is "autostart" and not "preset.defg".
    q.info.ParseLine(QStringLiteral("  preset.defg  "));
    // Without a dash or slash this is a plain argument to ParseLine, not the option. An option
    // file reads the same word as the option, which the OptionFiles test shows.
    q.info.ParseLine(QStringLiteral("autostart"));
    // Starts with a slash like an option but is a comment line. If it were parsed, it could set
    // the rate to 9600; the next line alone gives the expected 19200.
    q.info.ParseLine(QStringLiteral("// -b9600"));
    q.info.ParseLine(QStringLiteral("/b19200"));
    EXPECT_FALSE(q.info.m_bAutoStart);
    EXPECT_EQ(q.info.m_nBaudRate, 19200u);
    // An empty command line leaves the preset name unused, so the program would start without a
    // document.
    q.info.ParseCommandLine({});
    EXPECT_TRUE(q.info.m_strFileName.isEmpty());
    // An option is enough to count as an argument: -hidetree names no file, yet the preset name
    // now becomes the file to open.
    q.info.ParseCommandLine({QStringLiteral("-hidetree")});
    EXPECT_EQ(q.info.m_strFileName, QStringLiteral("autostart"));
}

// A slash introduces an option and also begins an absolute path. An argument that names an
// existing file is taken as the file; otherwise it is parsed as an option.
TEST(CommandLine, AbsolutePathOfAnExistingFileIsAFile)
{
    const QString path = testsupport::freshDir(QStringLiteral("abs")) + QStringLiteral("/dev.defg");
    QFile f(path);
    // The file has to exist before the parser runs, since its existence decides the case. Its
    // content does not matter here, so it stays empty.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    Parsed p;
    // Both meanings of the slash in one call: /c3 becomes COM3 and the path becomes the file name.
    p.info.ParseCommandLine({QStringLiteral("/c3"), path});
    EXPECT_FALSE(p.info.m_bHelpShown);
    EXPECT_EQ(p.info.m_strPort, QStringLiteral("COM3"));
    EXPECT_EQ(p.info.m_strFileName, path);
    Parsed q;
    // The same form of argument with no file behind it is an unknown option and brings the help.
    q.info.ParseCommandLine({QStringLiteral("/nonexistent/dev.defg")});
    EXPECT_TRUE(q.info.m_bHelpShown);
}

// Covers option files named by -cmdfile, which must exist, and the one named after the program,
// which may be absent.
TEST(CommandLine, OptionFiles)
{
    const QString dir = testsupport::freshDir(QStringLiteral("optfiles"));
    // Writes one file into the test's folder and returns its path. The QFile is closed when the
    // lambda ends, so the text is on disk before a parser opens it.
    const auto write = [&](const char *name, const QByteArray &text) {
        QFile f(dir + QLatin1Char('/') + QLatin1String(name));
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return f.fileName();
    };
    // Mixes what a line may look like: three comment marks, an empty line, CRLF ends, blanks round
    // a word, and options with a dash, with a slash or with neither.
    const QString main = write("main.ini", "# comment\r\n; more\r\n// and more\r\n\r\n  autostart  "
                                           "\r\n-b57600\r\n/a10\r\nL:log.txt\r\n");
    Parsed p;
    p.info.ParseCommandLine({QStringLiteral("-cmdfile:") + main});
    EXPECT_FALSE(p.info.m_bHelpShown);
    EXPECT_TRUE(p.info.m_bAutoStart);
    EXPECT_EQ(p.info.m_nBaudRate, 57600u);
    // The line /a10 is hexadecimal here too: 0x10, which is 16 in decimal.
    EXPECT_EQ(p.info.m_nBusAddress, 0x10);
    EXPECT_EQ(p.info.m_strLogFile, QStringLiteral("log.txt"));
    // The bare word autostart was taken as an option, so it must not turn up as a file name as
    // well.
    EXPECT_TRUE(p.info.m_strFileName.isEmpty());

    // An option file that names another one. The inner file is refused with the help, but the line
    // after it still counts, so the rate is 9600 and not the 57600 of main.ini.
    const QString nested = write("nested.ini", "-cmdfile:" + main.toLocal8Bit() + "\n-b9600\n");
    Parsed q;
    q.info.ParseCommandLine({QStringLiteral("-cmdfile=") + nested});
    EXPECT_TRUE(q.info.m_bHelpShown);
    EXPECT_EQ(q.info.m_nBaudRate, 9600u) << "reading goes on after the help";

    Parsed r;
    // A file the user names explicitly must be there, so a missing one brings the help.
    r.info.ParseCommandLine({QStringLiteral("-cmdfile:") + dir + QStringLiteral("/missing.ini")});
    EXPECT_TRUE(r.info.m_bHelpShown);

    // The file named after the program: beside the program when the working
    // folder has none.
    write("stelvane.ini", "-c7\n");
    Parsed s;
    // The option file's name comes from the last part of this path: .../stelvane leads to
    // stelvane.ini. The program itself need not exist.
    s.info.setProgramPath(dir + QStringLiteral("/stelvane"));
    EXPECT_TRUE(s.info.LoadIniOptions());
    EXPECT_EQ(s.info.m_strPort, QStringLiteral("COM7"));
    Parsed t;
    t.info.setProgramPath(dir + QStringLiteral("/other"));
    // False here means that nothing was read. The help flag tells an absent file from one that
    // could not be used.
    EXPECT_FALSE(t.info.LoadIniOptions());
    EXPECT_FALSE(t.info.m_bHelpShown) << "a missing option file is no error";

    // One that is there but cannot be read (larger than any option file)
    // shows the help instead of being passed over.
    {
        // In a block of its own so that the QFile is gone before the parser opens the same file.
        // Growing it by resize to one byte over the limit spares writing the content.
        QFile big(write("huge.ini", "-c7\n"));
        ASSERT_TRUE(big.resize(CCommandLineParser::MaxOptionFileBytes + 1));
    }
    Parsed u;
    u.info.setProgramPath(dir + QStringLiteral("/huge"));
    // Returns false as for an absent file, so the help flag checked next is the only difference
    // between the two cases.
    EXPECT_FALSE(u.info.LoadIniOptions());
    EXPECT_TRUE(u.info.m_bHelpShown);
}

// The same option file name is looked up in two places with different rights: in the working
// folder the options for the log file and the compiler are ignored, beside the program they count.
TEST(CommandLine, TheWorkingFoldersOptionFileMayNotWriteFilesOrRunPrograms)
{
    const QString dir = testsupport::freshDir(QStringLiteral("optfiles_cwd"));
    // The working folder and the program's folder are kept apart, so each file can be read from
    // one place only.
    const QString work = dir + QStringLiteral("/download");
    const QString program = dir + QStringLiteral("/program");
    QDir().mkpath(work);
    QDir().mkpath(program);
    const QString victim = dir + QStringLiteral("/victim.txt");
    // ASSERT_TRUE needs a function that returns void, so this lambda returns nothing. A failed
    // open leaves the lambda but not the test.
    const auto write = [](const QString &path, const QByteArray &text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    // Three lines that must be ignored and one that must work. The bare -L is there because it
    // would otherwise choose the default log file without naming a path.
    write(work + QStringLiteral("/stelvane.ini"),
          "-L:" + victim.toLocal8Bit() + "\n-L\n-COMPILER:/bin/sh\n-c5\n");
    // The current folder belongs to the whole process, so it is put back before the checks and
    // before the second half, which must not find the first file again.
    const QString before = QDir::currentPath();
    QDir::setCurrent(work);
    Parsed p;
    p.info.setProgramPath(program + QStringLiteral("/stelvane"));
    // True although lines were ignored: the file was found and read, and the ignored ones are not
    // an error that shows the help.
    EXPECT_TRUE(p.info.LoadIniOptions());
    QDir::setCurrent(before);
    EXPECT_EQ(p.info.m_strPort, QStringLiteral("COM5")) << "other options are read";
    EXPECT_TRUE(p.info.m_strLogFile.isEmpty());
    EXPECT_FALSE(p.info.m_bCompilerSet);

    // The program's own option file may set them.
    write(program + QStringLiteral("/stelvane.ini"), "-L:" + victim.toLocal8Bit() + "\n");
    // The working folder no longer holds the first file, so the search goes on to the folder of
    // the program path.
    Parsed q;
    q.info.setProgramPath(program + QStringLiteral("/stelvane"));
    EXPECT_TRUE(q.info.LoadIniOptions());
    EXPECT_EQ(q.info.m_strLogFile, victim);
}

namespace {

// Builds a program file with preset arguments behind its code: the prefix, then the containers one
// after the other. In a chunk's text '|' separates the strings, so "-b9600|-c4|" is written as
// "-b9600", "-c4" and an empty string, the end mark the parser looks for.
QString presetFile(const QString &name, const QList<QList<QByteArray>> &containers,
                   const QByteArray &prefix = "program code")
{
    QByteArray out = prefix;
    for (const QList<QByteArray> &chunks : containers) {
        // Each container gets its own buffer and writer. The buffer is declared first, so it
        // outlives the writer that holds its address.
        QByteArray part;
        CChunkFile w;
        w.OpenWriteBytes(&part);
        w.BeginContainer(CChunkFile::TagContainer);
        for (const QByteArray &strings : chunks) {
            w.BeginWriteChunk(CChunkFile::TagArguments, 1);
            // split keeps empty parts, which the cases rely on: "-b19200||-c5" gives an empty
            // string in the middle and one more string behind it.
            for (const QByteArray &s : strings.split('|'))
                w.WriteBlock(s);
            w.EndChunk();
        }
        w.EndContainer(CChunkFile::TagTrailer);
        // The writer is closed before its bytes are appended, so that the container is finished
        // when it is copied.
        w.CloseWrite();
        out += part;
    }
    const QString path = testsupport::scratchDir() + QLatin1Char('/') + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(out);
    return path;
}

} // namespace

// Shows the order in which chunks and containers are visited, by letting them set the same values:
// the one parsed last decides.
TEST(CommandLine, PresetArgumentsAreVisitedLastToFirst)
{
    struct Case
    {
        // Serves both as the file's name in the scratch folder and as the label of a failure, so
        // it has to differ from row to row.
        const char *name;
        QList<QList<QByteArray>> containers;
        quint32 baud;
        const char *port;
    };
    // COM1 and 115200 are the values of a parser that was told nothing, so they show which strings
    // were not reached. In the second row 19200 with COM1 means that the later chunk was parsed
    // and the earlier one was not.
    const Case cases[] = {
        // Each chunk ends with an empty string: the later chunk is parsed
        // first, so the earlier one's values win.
        {"both end empty", {{"-b9600|-c4|", "-b19200|"}}, 9600, "COM4"},
        // Without the empty string the later chunk runs out of data: its
        // strings are parsed, but the sticky error stops the next chunk.
        {"later has no end", {{"-b9600|-c4|", "-b19200"}}, 19200, "COM1"},
        // Bytes left after the empty string count as unread: error too.
        {"later has rest", {{"-b9600|", "-b19200||-c5"}}, 19200, "COM1"},
        // Stacked containers: the one nearer the start is visited first.
        {"stacked", {{"-b9600|"}, {"-b38400|-c6|"}}, 38400, "COM6"},
        {"no container", {}, 115200, "COM1"},
    };
    for (const Case &c : cases) {
        Parsed p;
        const QString path = presetFile(QString::fromLatin1(c.name), c.containers);
        // True even for the rows whose chunks end in an error. A broken preset is not reported to
        // the caller, and the help flag stays off as well.
        EXPECT_TRUE(p.info.LoadPresetArguments(path));
        EXPECT_EQ(p.info.m_nBaudRate, c.baud) << c.name;
        EXPECT_EQ(p.info.m_strPort, QLatin1String(c.port)) << c.name;
        EXPECT_FALSE(p.info.m_bHelpShown) << c.name;
    }
    Parsed missing;
    // A program file that cannot be found counts as one without presets.
    EXPECT_TRUE(missing.info.LoadPresetArguments(QStringLiteral("/nonexistent/stelvane")));
}

// Checks the text without showing it: its start, its end, two lines from the middle and the number
// of lines.
TEST(CommandLine, HelpText)
{
    CAppCommandLineInfo info;
    const QString text = info.GetHelpText();
    EXPECT_TRUE(text.startsWith(
        QStringLiteral("\n\ncommand line:\t\n  Stelvane [-options] filename\n\nOptions:\n"
                       "\t-?\tprint this screen\n\t-c192.168.0.1\tuse numeric TCP adress\n")));
    EXPECT_TRUE(text.endsWith(
        QStringLiteral("\t-BATCHMODE\tautomated operation with reduced user interaction\n\t\n")));
    EXPECT_TRUE(
        text.contains(QStringLiteral("\t-xbd\tactivate extended baud rate (above 115kBd)\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\t-L:logfile.log\twrite a logfile \n")));
    // The heading has 6 line ends, the options one for each of 19 lines, and the closing "\t\n"
    // one more: 26. A new option line has to raise the 19.
    EXPECT_EQ(text.count(QLatin1Char('\n')), 6 + 19 + 1);
    // The parser accepts -SS, as the option table shows, but the help does not list it.
    EXPECT_FALSE(text.contains(QStringLiteral("-SS")));
}
