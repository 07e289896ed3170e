/*
 * Turns texts into stamped log lines and tells the surrounding windows about them. A line enters
 * at logData, gets its prefix from stampNow and goes to disk through appendToLogFile; the host is
 * then told, whether or not a line was written. The stamps rest on two pieces of shared state: a
 * cached date-time text and a stopwatch that applyAutoLog restarts, so switching on or changing
 * the file while on has to pass through applyAutoLog. Noise lines and manual entries use the same
 * append path but leave autoLogFileSize and autoLogNewLines alone. initLogFileNames has to set the
 * file names before the first line.
 */
#include "AutoLog.h"

#include "AnsiCodec.h"
#include "AutoLogHost.h"
#include "CIniFile.h"
#include "DateTimeText.h"
#include "LogClock.h"
#include "MsgBox.h"
#include "NumberPattern.h"
#include "ProgramTitle.h"
#include "modLog.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr const char *CrLf = "\r\n";
constexpr qint64 NsPerMs = 1000000;
constexpr qint64 MsPerSecond = 1000;

// Stands in when no host is set, so the callers can use a reference without testing for null; its
// default methods do nothing or answer as if cancelled.
AutoLogHost &noHost()
{
    static AutoLogHost host;
    return host;
}

bool isSeparator(QChar c)
{
    return c == u'/' || c == u'\\';
}

// The folder part of a path, up to and including its last separator.
QString folderPart(const QString &path)
{
    // Searches backwards and takes either separator, so "a/b\c.txt" gives "a/b\" and a bare
    // "c.txt" gives an empty text.
    for (qsizetype i = path.size() - 1; i >= 0; --i)
        if (isSeparator(path.at(i)))
            return path.left(i + 1);
    return QString();
}

// The UHF reader types whose noise values come from the UHF status message.
constexpr std::array<quint32, 25> UhfNoiseTypes = {
    0x203F, 0x2063, 0x2066, 0x2072, 0x2073, 0x2086, 0x2087, 0x2089, 0x208B,
    0x2093, 0x2099, 0x20AA, 0x20AC, 0x20B0, 0x20B1, 0x20B2, 0x20B3, 0x20B5,
    0x20C5, 0x2102, 0x2103, 0x2120, 0x215F, 0x2160, 0x2163};

} // namespace

AutoLog::AutoLog(CIniFile &ini, const QString &programFolder, const LogClock &clock,
                 AutoLogHost *host)
    : m_ini(ini)
    , m_programFolder(programFolder)
    , m_clock(clock)
    , m_host(host)
{}

QString AutoLog::dateTimeText() const
{
    // Reading the local time and formatting it cost more than writing the
    // line; within one second of the wall clock the text is the same.
    const qint64 ms = m_clock.wallMs();
    // Rounds down for times before the epoch too: -1 ms belongs to second -1, whereas plain
    // division would put it in second 0 together with +1 ms.
    const qint64 second = ms >= 0 ? ms / MsPerSecond : (ms - MsPerSecond + 1) / MsPerSecond;
    // The cached second starts at the smallest qint64, and setLocale puts it back there, so the
    // first call after either formats the text anew.
    if (second != m_stamp.second) {
        m_stamp.text = datetimetext::dateTimeText(m_clock.now(), m_locale);
        m_stamp.second = second;
    }
    return m_stamp.text;
}

double AutoLog::stopwatchMs() const
{
    // A stopwatch never started counts from 0 on the monotonic counter, as
    // a stopwatch with a start reading of 0 does.
    const qint64 start = m_stopwatchStarted ? m_stopwatchStartNs : 0;
    return double(m_clock.monotonicNs() - start) / double(NsPerMs);
}

void AutoLog::startStopwatch(bool alignToSecond)
{
    qint64 start = m_clock.monotonicNs();
    if (alignToSecond) {
        // The stopwatch is set back to the start of the clock's current
        // second instead of waiting for the next one, so that elapsed
        // milliseconds modulo 1000 give the millisecond within the clock's
        // second without blocking the program for up to a second.
        const int msIntoSecond = m_clock.now().time().msec();
        // At 250 ms into the second the start moves back 250 ms, so the stopwatch already reads
        // 250 and its thousands turn over together with the clock's seconds.
        start -= qint64(msIntoSecond) * NsPerMs;
    }
    m_stopwatchStartNs = start;
    m_stopwatchStarted = true;
}

QString AutoLog::stampNow() const
{
    // The order of the tests is the priority: NoStamp wins over ElapsedStamp, and ElapsedStamp
    // wins over ShowMilliseconds.
    const qint32 flags = options.LogFlags;
    if (flags & AutoLogOptions::NoStamp)
        return QString();
    if (flags & AutoLogOptions::ElapsedStamp)
        return numberpattern::format(stopwatchMs(), options.FormatMilliseconds, m_locale) +
               QStringLiteral("  ");
    if (ShowMilliseconds) {
        const auto rounded = qint64(std::floor(stopwatchMs() + 0.5));
        // The second modulo keeps the result in 0 to 999 even for a negative reading: 61250 gives
        // 250, while -1 gives 999. The padding then turns 7 into "007".
        const qint64 ms = ((rounded % MsPerSecond) + MsPerSecond) % MsPerSecond;
        return dateTimeText() + u':' + QString::number(ms).rightJustified(3, u'0') +
               QStringLiteral("> ");
    }
    return dateTimeText() + u',';
}

void AutoLog::logData(const QString &text, bool standardLine)
{
    AutoLogHost &host = m_host ? *m_host : noHost();
    // NoDataLines holds back standard lines only; bus frames passed with standardLine false are
    // still written.
    if (autoLogOn && !(standardLine && (options.LogFlags & AutoLogOptions::NoDataLines))) {
        autoLogFileSize = appendToLogFile(autoLogFile, stampNow() + text);
        ++autoLogNewLines;
    }
    // Runs after the append so that the host can read the new size and line count; the text handed
    // on carries no stamp.
    host.refreshDataCaption();
    host.feedHttpData(text);
}

void AutoLog::toggleAutoLog()
{
    autoLogOn = !autoLogOn;
    applyAutoLog();
}

// Also called while logging is already on, when another file is chosen: size and stopwatch then
// start again for that file, but the count of new lines runs on, as only switching off clears it.
void AutoLog::applyAutoLog()
{
    AutoLogHost &host = m_host ? *m_host : noHost();
    if (autoLogOn) {
        const QFileInfo file(autoLogFile);
        // A missing file counts as 0 bytes, and a size beyond the qint32 range is held at
        // INT32_MAX instead of wrapping to a negative number.
        autoLogFileSize =
            file.exists() && file.isFile() ? qint32(qMin<qint64>(file.size(), INT32_MAX)) : 0;
        // The elapsed-milliseconds stamp counts from here; with
        // ShowMilliseconds the count starts on the clock's full second.
        startStopwatch(ShowMilliseconds);
        if (options.LogFlags & AutoLogOptions::ElapsedStamp)
            writeAutoLogStart();
    } else {
        autoLogNewLines = 0;
    }
    host.refreshDataCaption();
}

void AutoLog::writeAutoLogStart()
{
    // The leading CR LF leaves an empty line after earlier entries; the CR LF that ends the line
    // itself comes from appendToLogFile.
    autoLogFileSize =
        appendToLogFile(autoLogFile, QString::fromLatin1(CrLf) +
                                         QStringLiteral("AutoLog started : ") + dateTimeText());
}

qint32 AutoLog::appendToLogFile(const QString &path, const QString &text)
{
    // Written whether or not the main window shows (it is hidden while the
    // configuration program runs): the log is the record operators rely on.
    AutoLogHost &host = m_host ? *m_host : noHost();
    // The text is encoded and joined with its line end first, so line and ending go out in a
    // single write.
    const qint64 length = m_files.append(path, ansi::fromText(text) + CrLf);
    if (length < 0) {
        host.messageBox(QStringLiteral("error writing logfile"), programTitle(),
                        MsgBox::OkOnly | MsgBox::Critical);
        return 0;
    }
    return qint32(qMin<qint64>(length, INT32_MAX));
}

QString AutoLog::appPathFile(const QString &name) const
{
    QString folder = m_programFolder;
    // An empty program folder gets no separator, as that would turn a bare name into a path at the
    // root.
    if (!folder.isEmpty() && !isSeparator(folder.back()))
        folder += u'/';
    return folder + name;
}

QString AutoLog::iniText(const char *key, const QString &defaultValue) const
{
    return m_ini.GetString(QString::fromLatin1(modLog::Section), QString::fromLatin1(key),
                           defaultValue);
}

void AutoLog::initLogFileNames()
{
    noiseLogFile = appPathFile(QString::fromLatin1(NoiseLogName));
    const QString name = iniText("Filename", QString::fromLatin1(DefaultFileName));
    // A name holding any separator is taken as it stands, even a relative one such as
    // "logs/a.txt"; only a bare name is put in the program folder.
    autoLogFile = folderPart(name).isEmpty() ? appPathFile(name) : name;
}

QString AutoLog::withDefaultExtension(const QString &name, const QString &extension)
{
    // Only the part after the last separator is searched for a dot, so "logs.d/report" still gets
    // its extension and "report." is left alone.
    const QString file = name.mid(folderPart(name).size());
    if (file.contains(u'.'))
        return name;
    return name + u'.' + extension;
}

bool AutoLog::checkLogFile(const QString &path, bool create)
{
    AutoLogHost &host = m_host ? *m_host : noHost();
    bool ok = false;
    if (create) {
        // Emptied through a new file put in place at once: a failure leaves
        // the old file as it was.
        QSaveFile file(path);
        // QSaveFile writes to a temporary file and commit renames it over the old one. The name
        // then points to a new file, which the appender detects by its check by name before it
        // writes there.
        ok = file.open(QIODevice::WriteOnly) && file.commit();
    } else {
        QFile file(path);
        // Opening for append keeps the contents and creates the file when it is missing.
        ok = file.open(QIODevice::WriteOnly | QIODevice::Append);
    }
    if (!ok)
        host.messageBox(QStringLiteral("error reading/creating logfile"), programTitle(),
                        MsgBox::OkOnly | MsgBox::Critical);
    return ok;
}

bool AutoLog::selectLogFile(bool create)
{
    AutoLogHost &host = m_host ? *m_host : noHost();
    AutoLogHost::FileChoice choice;
    choice.create = create;
    choice.title = create ? QStringLiteral("Create New Logfile") : QStringLiteral("Select Logfile");
    choice.filter =
        iniText("DialogFileFilter", QStringLiteral("Textfile (*.txt)|*.txt|All (*.*)| *.*"));
    const QString extension = iniText("DefaultFileExtension", QStringLiteral("txt"));
    // Splits the current path in two for the dialog: "/data/a.txt" gives the folder "/data/" and
    // the proposed name "a.txt".
    choice.startFolder = folderPart(autoLogFile);
    choice.proposedName = autoLogFile.mid(choice.startFolder.size());

    QString name = host.chooseLogFile(choice);
    if (name.isEmpty())
        return false;
    name = withDefaultExtension(name, extension);
    // Tested before anything is changed, so a cancelled dialog or a file that won't open leaves
    // the current log file and the stored setting as they were.
    if (!checkLogFile(name, create))
        return false;
    autoLogFile = name;
    // applyAutoLog acts on autoLogFile, so the new name has to be assigned before this call.
    if (autoLogOn)
        applyAutoLog();
    else
        host.messageBox(QStringLiteral("current logfile : ") + name + QString::fromLatin1(CrLf) +
                            QString::fromLatin1(CrLf) +
                            QStringLiteral("AutoLog is OFF (press ALT+L to switch AutoLog on/off)"),
                        programTitle(), MsgBox::OkOnly);
    m_ini.WriteString(QString::fromLatin1(modLog::Section), QStringLiteral("Filename"),
                      autoLogFile);
    return true;
}

QString AutoLog::logSuccessText(int records, const QString &file)
{
    return QString::number(records) + QStringLiteral(" record(s) written to : ") +
           QString::fromLatin1(CrLf) + QString::fromLatin1(CrLf) + file;
}

int AutoLog::saveToLogFile(bool always)
{
    AutoLogHost &host = m_host ? *m_host : noHost();
    // The lines are taken before the input box opens, so the entry holds the data window as it
    // stood when the command was given.
    const QStringList lines = host.dataWindowLines();
    if (!always && lines.isEmpty())
        return -1;
    const std::optional<QString> answer =
        host.askComment(QStringLiteral("Enter comment for the new entry and press Enter.") +
                            QString::fromLatin1(CrLf),
                        QStringLiteral("write logfile entry"), lastLogComment);
    // No value means Cancel and ends here; an empty text is a valid answer that writes the entry
    // without a comment line and keeps the previous comment as the next default.
    if (!answer)
        return -1;
    if (!answer->isEmpty())
        lastLogComment = *answer;

    const QString lineComment = iniText("LineComment", QString());
    const QString dataComment = iniText("DataComment", QString());
    const QString crlf = QString::fromLatin1(CrLf);
    QString entry = lineComment + dateTimeText() + crlf;
    if (!answer->isEmpty())
        entry += lineComment + *answer + crlf;
    for (const QString &line : lines)
        entry += dataComment + line + crlf;
    // appendToLogFile ends the entry with an empty line.
    appendToLogFile(autoLogFile, entry);
    host.showLogSuccess(logSuccessText(int(lines.size()), autoLogFile));
    // Counts data lines only, not the date or comment line, so an entry made from an empty data
    // window answers 0 and not -1.
    return int(lines.size());
}

bool AutoLog::noiseFromUhfStatus(quint32 deviceType)
{
    return std::find(UhfNoiseTypes.begin(), UhfNoiseTypes.end(), deviceType) != UhfNoiseTypes.end();
}

qint32 AutoLog::logNoiseLine(int minimum, int average, int maximum, const QString &text)
{
    // No comma is put before the text, so a caller that wants a further column has to pass its
    // own.
    const QString line = dateTimeText() + u',' + QString::number(minimum) + u',' +
                         QString::number(average) + u',' + QString::number(maximum) + text;
    return appendToLogFile(noiseLogFile, line);
}

void AutoLog::loadLogSettings()
{
    modLog::loadLogSettings(m_ini, options, ShowMilliseconds);
}

void AutoLog::saveLogSettings()
{
    modLog::saveLogSettings(m_ini, options, ShowMilliseconds);
}

void AutoLog::applyOptions(const AutoLogOptions &edited)
{
    // Has to come before the save, which reads the member. ShowMilliseconds is not part of the
    // edited record and is stored with its present value.
    options = edited;
    saveLogSettings();
}
