#pragma once

#include "AutoLogOptions.h"
#include "LogFileAppender.h"

#include <QLocale>
#include <QString>

#include <limits>

class AutoLogHost;
class CIniFile;
class LogClock;

// Tavro's running record of what the readers report, and the file functions
// of the other logs (noise log, HTTP event log, reader test entries).
//
// While `autoLogOn`, every data-window line (and, by the flags, every received
// and sent bus frame) is appended to `autoLogFile` with a stamp; every text
// handed to logData goes on to the HTTP server's data list whatever the
// switch. Files are written in the program's code page (Windows-1252), every
// line ending in CR LF, and kept open between lines (LogFileAppender).
//
// The bus control's send path reaches it through AutoLogSendLog.
class AutoLog
{
public:
    // `ini` is the program's settings file ([AutoLog], written back when a
    // file is chosen); `programFolder` the folder bare file names lie in.
    AutoLog(CIniFile &ini, const QString &programFolder, const LogClock &clock,
            AutoLogHost *host = nullptr);

    void setHost(AutoLogHost *host) { m_host = host; }
    // The locale of the date-time texts and number patterns (the system's
    // unless a test sets another).
    void setLocale(const QLocale &locale)
    {
        m_locale = locale;
        m_stamp = Stamp();
    }
    const QLocale &locale() const { return m_locale; }

    // ---- State, under the names the program knows ----
    bool autoLogOn = false;
    QString autoLogFile;
    qint32 autoLogFileSize = 0;
    qint32 autoLogNewLines = 0;
    QString noiseLogFile;
    AutoLogOptions options; // AutoLogOptions, the one copy in force
    bool ShowMilliseconds = false;
    QString lastLogComment;

    // ---- Logging ----
    // MDIForm1.logData: one line by the options (a standard line comes from
    // the data window; the others are bus frames), then the data window's
    // caption and the HTTP data list.
    void logData(const QString &text, bool standardLine);
    // The stamp a line written now gets (empty for flag 32).
    QString stampNow() const;

    // Switches: toggleAutoLog inverts `autoLogOn` and applies it;
    // applyAutoLog acts on its current value.
    void toggleAutoLog();
    void applyAutoLog();
    // "AutoLog started : " with the date-time, after an empty line.
    void writeAutoLogStart();

    // Appends text and CR LF to `path` and returns the file's new length; on
    // a failure the box "error writing logfile" and 0.
    qint32 appendToLogFile(const QString &path, const QString &text);

    // noiseLogFile (program folder, "noiselog.txt") and autoLogFile
    // ([AutoLog] "Filename", a bare name in the program folder).
    void initLogFileNames();
    // The program folder with a trailing separator and `name`.
    QString appPathFile(const QString &name) const;

    // "Select Existing Logfile..." (create false) and "Create New
    // Logfile..." (create true): true when a file was taken.
    bool selectLogFile(bool create);
    // Tests that the file opens: create true empties it (or creates it),
    // create false opens it for appending. A failure shows "error
    // reading/creating logfile" and answers false.
    bool checkLogFile(const QString &path, bool create);
    // The chosen name with "." + the default extension added when it has no
    // extension and does not end in "." ("report" → "report.txt").
    static QString withDefaultExtension(const QString &name, const QString &extension);

    // "Write to Logfile..." (always false: nothing when the data window is
    // empty) and Ctrl+L (always true): a dated entry with an optional comment
    // and every data-window line. Answers the number of lines written, or -1
    // when nothing was written.
    int saveToLogFile(bool always);
    // The notice after a written entry.
    static QString logSuccessText(int records, const QString &file);

    // One line of the noise log: date-time, minimum, average and maximum,
    // then `text` (the noise monitor passes "," and its diagnostic text).
    qint32 logNoiseLine(int minimum, int average, int maximum, const QString &text);
    // Whether the noise log takes the UHF status message's values for this
    // device type (else the reader status header's).
    static bool noiseFromUhfStatus(quint32 deviceType);

    // [AutoLog] options from the settings file (at start and every reload).
    void loadLogSettings();
    void saveLogSettings();
    // Puts an edited copy in force (log options "Ok") and stores it.
    void applyOptions(const AutoLogOptions &edited);

    // The date-time text of the logs. It shows whole seconds, so it is made
    // once per second of the clock and reused within it.
    QString dateTimeText() const;
    // Closes the files held open (shutdown, tests).
    void closeFiles() { m_files.closeAll(); }

    static constexpr const char *DefaultFileName = "TavroLog.txt";
    static constexpr const char *NoiseLogName = "noiselog.txt";

private:
    double stopwatchMs() const;
    void startStopwatch(bool alignToSecond);
    QString iniText(const char *key, const QString &defaultValue) const;

    CIniFile &m_ini;
    QString m_programFolder;
    const LogClock &m_clock;
    AutoLogHost *m_host;
    QLocale m_locale = QLocale::system();
    LogFileAppender m_files;
    // The stopwatch of the elapsed-milliseconds stamps: its start reading on
    // the clock's monotonic counter.
    qint64 m_stopwatchStartNs = 0;
    bool m_stopwatchStarted = false;
    // The last date-time text and the clock's second it stands for.
    struct Stamp
    {
        qint64 second = std::numeric_limits<qint64>::min();
        QString text;
    };
    mutable Stamp m_stamp;
};
