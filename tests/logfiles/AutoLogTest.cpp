/*
 * Checks what AutoLog writes, byte for byte, using a clock that moves only when the test moves it
 * and a host that records calls and returns prepared answers. Text enters through logData,
 * saveToLogFile or logNoiseLine, and the results are read back from the file on disk, from the
 * counters in the log and from the host's records. Flags are set before toggleAutoLog switches
 * logging on, and the clock is advanced after it, so elapsed stamps have a known starting point.
 */
#include "AutoLog.h"
#include "AutoLogHost.h"
#include "CIniFile.h"
#include "FakeLogClock.h"
#include "MsgBox.h"
#include "TestSupport.h"
#include "modLog.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The windows above the log: records what it is told and answers the
// dialogs as the test says.
class FakeAutoLogHost : public AutoLogHost
{
public:
    int captionRefreshes = 0;
    QStringList httpLines;
    // Each entry is "style|text", so one comparison covers both the kind of box and its wording;
    // the title is not kept.
    QStringList boxes;
    QString chosenFile;
    FileChoice lastChoice;
    // No value stands for Cancel, while an empty string is a confirmed dialog without a comment.
    // The two lead to different results in saveToLogFile.
    std::optional<QString> comment;
    QString commentDefault;
    QStringList lines;
    QStringList notices;

    void refreshDataCaption() override { ++captionRefreshes; }
    void feedHttpData(const QString &text) override { httpLines << text; }
    int messageBox(const QString &text, const QString &, int style) override
    {
        boxes << QStringLiteral("%1|%2").arg(style).arg(text);
        return MsgBox::Ok;
    }
    QString chooseLogFile(const FileChoice &choice) override
    {
        lastChoice = choice;
        return chosenFile;
    }
    std::optional<QString> askComment(const QString &, const QString &,
                                      const QString &defaultText) override
    {
        commentDefault = defaultText;
        return comment;
    }
    QStringList dataWindowLines() const override { return lines; }
    void showLogSuccess(const QString &text) override { notices << text; }
};

// Gives each test a log with its file names set but logging still off. The folder carries the name
// of the running test, so tests do not see each other's files.
class AutoLogFixture : public ::testing::Test
{
protected:
    AutoLogFixture()
        : folder(
              testsupport::scratchDir() + QStringLiteral("/autolog-") +
              QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()))
        , ini(folder + QStringLiteral("/tavro.ini"))
        , log(ini, folder, clock, &host)
    {
        // Leftovers of an earlier run would break the tests that expect a missing file or compare
        // its whole content.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        // The stamps contain a month name, so the locale is fixed to get "Dec" on every machine.
        log.setLocale(QLocale::c());
        log.initLogFileNames();
    }
    ~AutoLogFixture() override { log.closeFiles(); }

    // Returns "<missing>" when the file cannot be opened, which lets a test tell a log that was
    // never created from one that exists but is empty.
    QByteArray file(const QString &path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QByteArray logFile() const { return file(log.autoLogFile); }

    // The order of these members matters: they are constructed as declared, and log is built from
    // folder, ini, clock and host, so it has to stay last.
    QString folder;
    CIniFile ini;
    FakeLogClock clock;
    FakeAutoLogHost host;
    AutoLog log;
};

// Sample texts for the two kinds of line: a data line goes to logData with true, a frame line with
// false. Only the first kind is dropped by the flag for leaving out data lines.
constexpr const char *DataLine = "E004010012345678 [ISO15693]";
constexpr const char *FrameLine = "FD 11 3F 41 FE";

TEST_F(AutoLogFixture, LinesByFlagsAreByteExact)
{
    struct Case
    {
        const char *name;
        qint32 flags;
        bool showMilliseconds;
        const char *expected;
    };
    const Case cases[] = {
        {"defaults: date-time and comma", 0, false,
         "14 Dec 2026 14:05:10,E004010012345678 [ISO15693]\r\n"
         "14 Dec 2026 14:05:10,FD 11 3F 41 FE\r\n"},
        {"flags 1+2: data lines left out, frames written", 3, false,
         "14 Dec 2026 14:05:10,FD 11 3F 41 FE\r\n"},
        {"flags 16+32: no stamp, but the start line", 48, false,
         "\r\nAutoLog started : 14 Dec 2026 14:05:09\r\n"
         "E004010012345678 [ISO15693]\r\n"
         "FD 11 3F 41 FE\r\n"},
        // The stopwatch starts on the clock's full second (250 ms before
        // switching on), then 1234.5 ms pass: 1484.5 rounds to 1485.
        {"flag 16 wins over ShowMilliseconds", 16, true,
         "\r\nAutoLog started : 14 Dec 2026 14:05:09\r\n"
         "0000001485  E004010012345678 [ISO15693]\r\n"
         "0000001485  FD 11 3F 41 FE\r\n"},
        {"ShowMilliseconds: the millisecond in the clock's second", 0, true,
         "14 Dec 2026 14:05:10:485> E004010012345678 [ISO15693]\r\n"
         "14 Dec 2026 14:05:10:485> FD 11 3F 41 FE\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a file, with the clock back at 14:05:09.250 and logging off.
        // toggleAutoLog flips the switch, so without the reset the second case would turn logging
        // off instead of on.
        QFile::remove(log.autoLogFile);
        clock = FakeLogClock();
        log.autoLogOn = false;
        log.applyAutoLog();
        log.options.LogFlags = c.flags;
        log.ShowMilliseconds = c.showMilliseconds;
        log.toggleAutoLog();
        // The wall clock drops the half millisecond and ends at 14:05:10.484. The expected stamp
        // says 485 because it is taken from the rounded stopwatch value, 1484.5 to 1485, and not
        // from the wall clock.
        clock.advanceMs(1234.5);
        log.logData(QString::fromLatin1(DataLine), true);
        log.logData(QString::fromLatin1(FrameLine), false);
        EXPECT_EQ(logFile(), QByteArray(c.expected));
        // The size is counted in bytes and includes the line ends and, where there is one, the
        // start line.
        EXPECT_EQ(log.autoLogFileSize, qint32(qstrlen(c.expected)));
    }
}

// Without ShowMilliseconds the stopwatch starts at zero when logging is switched on, so the 250 ms
// of the clock's current second are not added: 42.25 ms with the pattern "0.0" gives 42.3, not
// 292.3.
TEST_F(AutoLogFixture, ElapsedStampWithoutShowMillisecondsCountsFromSwitchingOn)
{
    log.options.LogFlags = AutoLogOptions::ElapsedStamp | AutoLogOptions::NoDataLines;
    log.options.FormatMilliseconds = QStringLiteral("0.0");
    log.toggleAutoLog();
    clock.advanceMs(42.25);
    log.logData(QStringLiteral("X"), false);
    EXPECT_EQ(logFile(), QByteArray("\r\nAutoLog started : 14 Dec 2026 14:05:09\r\n42.3  X\r\n"));
}

// The caption and the HTTP list are served before and after switching on, whereas the file and the
// counter of new lines depend on the switch. Switching off sets that counter back to 0.
TEST_F(AutoLogFixture, EveryTextReachesCaptionAndHttpListWhateverTheSwitch)
{
    log.options.LogFlags = AutoLogOptions::LogReceivedFrames;
    log.logData(QStringLiteral("FD 11 3F FE"), false);
    log.logData(QStringLiteral("tag"), true);
    EXPECT_EQ(logFile(), QByteArray("<missing>"));
    EXPECT_EQ(host.httpLines, (QStringList{"FD 11 3F FE", "tag"}));
    EXPECT_EQ(host.captionRefreshes, 2);
    EXPECT_EQ(log.autoLogNewLines, 0);

    // Switched on: the text goes to the list without its stamp.
    log.toggleAutoLog();
    log.logData(QStringLiteral("tag2"), true);
    EXPECT_EQ(host.httpLines.last(), QStringLiteral("tag2"));
    EXPECT_EQ(log.autoLogNewLines, 1);
    log.toggleAutoLog();
    EXPECT_EQ(log.autoLogNewLines, 0);
}

TEST_F(AutoLogFixture, CodePageIsWindows1252)
{
    log.options.LogFlags = AutoLogOptions::NoStamp;
    log.toggleAutoLog();
    // The first two characters have a byte of their own in the code page, C4 and 80; the third has
    // none and is written as a question mark.
    log.logData(QString::fromUtf8("\u00c4\u20ac\u4e2d"), true);
    EXPECT_EQ(logFile(), QByteArray("\xc4\x80?\r\n"));
}

TEST_F(AutoLogFixture, LinesAreWrittenWhileTheMainWindowIsHidden)
{
    // The main window hides while the configuration program runs; the log
    // goes on.
    log.options.LogFlags = AutoLogOptions::NoStamp;
    log.toggleAutoLog();
    log.logData(QStringLiteral("one"), true);
    log.logData(QStringLiteral("two"), true);
    EXPECT_EQ(log.autoLogNewLines, 2);
    // Two lines of three characters, each with a two-byte line end: 2 * (3 + 2) = 10.
    EXPECT_EQ(log.autoLogFileSize, 10);
    EXPECT_EQ(logFile(), QByteArray("one\r\ntwo\r\n"));
    EXPECT_TRUE(host.boxes.isEmpty());
}

TEST_F(AutoLogFixture, WriteFailureShowsTheBoxAndLoggingGoesOn)
{
    log.options.LogFlags = AutoLogOptions::NoStamp;
    // The folder does not exist yet, so the file cannot be opened. The failed line is reported and
    // lost, not kept for later: once the folder is there, the file holds only "kept".
    log.autoLogFile = folder + QStringLiteral("/no-such-folder/log.txt");
    log.toggleAutoLog();
    log.logData(QStringLiteral("lost"), true);
    EXPECT_EQ(log.autoLogFileSize, 0);
    EXPECT_EQ(host.boxes, QStringList{QStringLiteral("16|error writing logfile")});
    QDir().mkpath(folder + QStringLiteral("/no-such-folder"));
    log.logData(QStringLiteral("kept"), true);
    EXPECT_EQ(logFile(), QByteArray("kept\r\n"));
}

TEST_F(AutoLogFixture, FileReplacedBetweenLinesGetsTheNextLineByName)
{
    // The file is held open between lines; a file moved away meanwhile must
    // not swallow the next line.
    log.options.LogFlags = AutoLogOptions::NoStamp;
    log.toggleAutoLog();
    log.logData(QStringLiteral("first"), true);
    const QString moved = folder + QStringLiteral("/moved.txt");
    ASSERT_TRUE(QFile::rename(log.autoLogFile, moved));
    log.logData(QStringLiteral("second"), true);
    EXPECT_EQ(file(moved), QByteArray("first\r\n"));
    EXPECT_EQ(logFile(), QByteArray("second\r\n"));
    // The size starts again with the new file: "second" and its line end make 8 bytes, not 15 with
    // the 7 of the moved file.
    EXPECT_EQ(log.autoLogFileSize, 8);
}

// An absolute name from the settings is used as it stands, a bare name is placed in the log's
// folder.
TEST_F(AutoLogFixture, FileNames)
{
    EXPECT_EQ(log.autoLogFile, folder + QStringLiteral("/TavroLog.txt"));
    EXPECT_EQ(log.noiseLogFile, folder + QStringLiteral("/noiselog.txt"));
    ini.WriteString(QStringLiteral("AutoLog"), QStringLiteral("Filename"),
                    QStringLiteral("/var/tmp/x.log"));
    log.initLogFileNames();
    EXPECT_EQ(log.autoLogFile, QStringLiteral("/var/tmp/x.log"));
    ini.WriteString(QStringLiteral("AutoLog"), QStringLiteral("Filename"),
                    QStringLiteral("mine.txt"));
    log.initLogFileNames();
    EXPECT_EQ(log.autoLogFile, folder + QStringLiteral("/mine.txt"));

    // Only a dot in the last path part counts as an extension, after either kind of slash, and a
    // trailing dot is enough to keep ".txt" from being added.
    const char *names[][2] = {
        {"report", "report.txt"},         {"report.", "report."},
        {"report.log", "report.log"},     {"/a.b/report", "/a.b/report.txt"},
        {"C:\\x.y\\r", "C:\\x.y\\r.txt"},
    };
    for (const auto &n : names)
        EXPECT_EQ(AutoLog::withDefaultExtension(QString::fromLatin1(n[0]), QStringLiteral("txt")),
                  QString::fromLatin1(n[1]));
}

TEST_F(AutoLogFixture, SelectingAFileTakesTheExtensionAndStoresTheName)
{
    host.chosenFile = folder + QStringLiteral("/report");
    ASSERT_TRUE(log.selectLogFile(false));
    EXPECT_EQ(host.lastChoice.title, QStringLiteral("Select Logfile"));
    EXPECT_EQ(host.lastChoice.proposedName, QStringLiteral("TavroLog.txt"));
    EXPECT_EQ(host.lastChoice.filter, QStringLiteral("Textfile (*.txt)|*.txt|All (*.*)| *.*"));
    EXPECT_EQ(log.autoLogFile, folder + QStringLiteral("/report.txt"));
    EXPECT_EQ(ini.GetString(QStringLiteral("AutoLog"), QStringLiteral("Filename"), QString()),
              log.autoLogFile);
    EXPECT_EQ(host.boxes,
              QStringList{QStringLiteral("0|current logfile : ") + log.autoLogFile +
                          QStringLiteral("\r\n\r\nAutoLog is OFF (press ALT+L to switch AutoLog "
                                         "on/off)")});

    // Creating empties an existing file; Cancel takes nothing.
    QFile existing(log.autoLogFile);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("old");
    existing.close();
    host.chosenFile = log.autoLogFile;
    log.autoLogOn = true;
    ASSERT_TRUE(log.selectLogFile(true));
    EXPECT_EQ(host.lastChoice.title, QStringLiteral("Create New Logfile"));
    EXPECT_EQ(logFile(), QByteArray());
    host.chosenFile.clear();
    EXPECT_FALSE(log.selectLogFile(true));

    // A file that cannot be created is not taken.
    host.chosenFile = folder + QStringLiteral("/missing/x.txt");
    // Earlier selections have left their boxes in the list; it is emptied so that the comparison
    // sees the error box alone.
    host.boxes.clear();
    EXPECT_FALSE(log.selectLogFile(true));
    EXPECT_EQ(host.boxes, QStringList{QStringLiteral("16|error reading/creating logfile")});
    EXPECT_EQ(log.autoLogFile, folder + QStringLiteral("/report.txt"));
}

// saveToLogFile works with AutoLog switched off. It returns the number of data records written, or
// -1 when it wrote nothing.
TEST_F(AutoLogFixture, WriteToLogfileEntry)
{
    // LineComment goes before the date and the comment line, DataComment before each record; an
    // empty line closes the block.
    ini.WriteString(QStringLiteral("AutoLog"), QStringLiteral("LineComment"), QStringLiteral("# "));
    ini.WriteString(QStringLiteral("AutoLog"), QStringLiteral("DataComment"), QStringLiteral("> "));
    // Nothing in the data window: the popup entry does nothing.
    EXPECT_EQ(log.saveToLogFile(false), -1);
    EXPECT_EQ(logFile(), QByteArray("<missing>"));

    host.lines = {QStringLiteral("E0040100 (3)"), QStringLiteral("E0040200 (1)")};
    host.comment = QStringLiteral("shelf 7");
    EXPECT_EQ(log.saveToLogFile(false), 2);
    EXPECT_EQ(logFile(), QByteArray("# 14 Dec 2026 14:05:09\r\n# shelf 7\r\n> E0040100 (3)\r\n"
                                    "> E0040200 (1)\r\n\r\n"));
    EXPECT_EQ(host.notices,
              QStringList{QStringLiteral("2 record(s) written to : \r\n\r\n") + log.autoLogFile});
    EXPECT_EQ(log.lastLogComment, QStringLiteral("shelf 7"));
    EXPECT_EQ(log.autoLogFileSize, 0); // left for the next logged line

    // An empty comment: no comment line, the last comment stays the default.
    QFile::remove(log.autoLogFile);
    host.comment = QString();
    host.lines.clear();
    // With true the entry is written even though the data window is empty: the date line and the
    // closing empty line appear, and the count is 0.
    EXPECT_EQ(log.saveToLogFile(true), 0);
    EXPECT_EQ(host.commentDefault, QStringLiteral("shelf 7"));
    EXPECT_EQ(log.lastLogComment, QStringLiteral("shelf 7"));
    EXPECT_EQ(logFile(), QByteArray("# 14 Dec 2026 14:05:09\r\n\r\n"));

    // Cancel writes nothing.
    QFile::remove(log.autoLogFile);
    host.comment.reset();
    EXPECT_EQ(log.saveToLogFile(true), -1);
    EXPECT_EQ(logFile(), QByteArray("<missing>"));
}

TEST_F(AutoLogFixture, NoiseLine)
{
    // The result is the length of the written line: 20 characters of date and time, 9 for the
    // three numbers with their commas, 5 for the text, which brings its own comma, and 2 for the
    // line end.
    EXPECT_EQ(log.logNoiseLine(12, 30, 41, QStringLiteral(",0A0B")), 36);
    EXPECT_EQ(file(log.noiseLogFile), QByteArray("14 Dec 2026 14:05:09,12,30,41,0A0B\r\n"));
    EXPECT_TRUE(AutoLog::noiseFromUhfStatus(0x2163));
    EXPECT_FALSE(AutoLog::noiseFromUhfStatus(0x2164));
}

TEST_F(AutoLogFixture, OptionsRoundTripThroughTheSettingsFile)
{
    // Nothing is stored yet, so loading has to yield the same values as a default AutoLogOptions.
    log.loadLogSettings();
    EXPECT_EQ(log.options, AutoLogOptions());
    EXPECT_FALSE(log.ShowMilliseconds);
    AutoLogOptions edited;
    edited.LogFlags = 53;
    // The blanks at the ends of the markers and the lone semicolon must survive the settings file
    // unchanged; trimming the values would alter the logged lines.
    edited.RxMarker = QStringLiteral("RX ");
    edited.TxMarker = QStringLiteral(" TX ");
    edited.ByteDelimiter = QStringLiteral(";");
    // This switch is not part of AutoLogOptions, so it is set on the log itself before
    // applyOptions stores both.
    log.ShowMilliseconds = true;
    log.applyOptions(edited);
    AutoLogOptions read;
    bool showMs = false;
    modLog::loadLogSettings(ini, read, showMs);
    EXPECT_EQ(read, edited);
    EXPECT_TRUE(showMs);
    // True is stored as -1, not as 1.
    EXPECT_EQ(ini.GetString("AutoLog", "ShowMilliseconds", ""), QStringLiteral("-1"));
}

} // namespace
