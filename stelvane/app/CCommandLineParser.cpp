/*
 * Turns argument texts into option settings, whether they come from argument chunks, an option
 * file or the real command line. Each source ends in ParseParam, which puts the option text into
 * m_currentOption; the match helpers compare against that, first for the derived class in
 * ParseAppOption, then for the verbosity option here. Later settings overwrite earlier ones, so
 * the order in which a caller runs the sources decides which wins. Just ParseCommandLine marks a
 * last argument, so the file name and the shell command are settled there. An option nobody
 * accepts ends in ShowHelp, which raises m_bHelpShown for the caller to test.
 */
#include "CCommandLineParser.h"

#include "AnsiCodec.h"
#include "CChunkFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

QString CCommandLineParser::programPath() const
{
    if (!m_programPath.isEmpty())
        return m_programPath;
    // Qt knows the program's file only once the application object exists; before that the result
    // is empty unless a path was set.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QString();
}

void CCommandLineParser::ParseParam(const QString &param, bool isOption, bool isLast)
{
    QString text = param;
    bool option = isOption;
    if (!option) {
        // Text handed over as plain may still be an option, as a "-" is recognised here too. Other
        // text is offered to TakesPlainArgument first and collected when that declines it.
        if (text.startsWith(QLatin1Char('-'))) {
            option = true;
            text = text.mid(1);
        } else if (!TakesPlainArgument(text)) {
            m_plainArguments.append(text);
        }
    }
    if (option) {
        m_currentOption = text;
        QString value;
        quint32 number = 0;
        if (isFlag("?")) {
            ShowHelp();
        } else if (matchText("cmdfile", &value)) {
            // A file reached by -cmdfile may not name another one, so files cannot include each
            // other without end. LoadIniOptions reads its file without this mark, so that file may
            // still name one.
            if (m_inOptionFile) {
                ShowHelp();
            } else {
                m_inOptionFile = true;
                if (!ReadOptionFile(value))
                    ShowHelp();
                m_inOptionFile = false;
            }
        } else if (!ParseAppOption()) {
            // The bare "v" is tested first because matchNumber needs at least one digit. "v3",
            // "v:3" and "v=3" all give 3, while "vx" shows the help.
            if (isFlag("v"))
                m_nVerbose = 1;
            else if (matchNumber("v", &number))
                m_nVerbose = int(qMin<quint32>(number, INT_MAX));
            else
                ShowHelp();
        }
    }
    // Done after the last argument even when that is an option: "a.defg b.defg -v" still sets the
    // file name to b.defg and turns FileNew into FileOpen.
    if (isLast) {
        if (!m_plainArguments.isEmpty())
            m_strFileName = m_plainArguments.last();
        if (m_nShellCommand == FileNew && !m_strFileName.isEmpty())
            m_nShellCommand = FileOpen;
        OptionsComplete();
    }
}

void CCommandLineParser::ParseCommandLine(const QStringList &arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        // "/" introduces an option, but an absolute path to an existing file
        // (what a file manager hands over) is a file to open.
        const bool option =
            arg.startsWith(QLatin1Char('-')) ||
            (arg.startsWith(QLatin1Char('/')) && !(arg.size() > 1 && QFileInfo::exists(arg)));
        ParseParam(option ? arg.mid(1) : arg, option, i + 1 == arguments.size());
    }
}

void CCommandLineParser::ShowHelp()
{
    if (m_bHelpShown)
        return;
    // Raised before the presenter runs and also without one, so several bad options give one help
    // text and the caller can test the flag either way.
    m_bHelpShown = true;
    if (m_helpPresenter)
        m_helpPresenter(GetHelpText());
}

bool CCommandLineParser::isFlag(const char *name) const
{
    return m_currentOption == QLatin1String(name);
}

bool CCommandLineParser::matchText(const char *name, QString *value) const
{
    const QLatin1String prefix(name);
    // A prefix match with one optional separator: "cmdfile:a.txt", "cmdfile=a.txt" and
    // "cmdfilea.txt" all yield "a.txt", and a bare "cmdfile" matches with an empty value. Where
    // one option name begins with another, the longer has to be tried first.
    if (!m_currentOption.startsWith(prefix))
        return false;
    QString rest = m_currentOption.mid(prefix.size());
    if (rest.startsWith(QLatin1Char(':')) || rest.startsWith(QLatin1Char('=')))
        rest = rest.mid(1);
    *value = rest;
    return true;
}

// One unsigned number and nothing after it, as "%u%c" reading one field:
// leading blanks and one "+" are allowed, a hexadecimal value may carry "0x".
// A number beyond 32 bits or with a minus sign does not match, where the C
// library would wrap it round.
bool CCommandLineParser::readUnsigned(const QString &text, int base, quint32 *value)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    if (i < text.size() && text[i] == QLatin1Char('+'))
        ++i;
    if (base == 16 && i + 1 < text.size() && text[i] == QLatin1Char('0') &&
        (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X')))
        i += 2;
    quint64 result = 0;
    int digits = 0;
    for (; i < text.size(); ++i) {
        const char16_t ch = text[i].unicode();
        int digit = -1;
        if (ch >= u'0' && ch <= u'9')
            digit = ch - u'0';
        else if (base == 16 && ch >= u'a' && ch <= u'f')
            digit = ch - u'a' + 10;
        else if (base == 16 && ch >= u'A' && ch <= u'F')
            digit = ch - u'A' + 10;
        if (digit < 0)
            return false;
        result = result * quint64(base) + quint64(digit);
        // Tested after each digit, so the 64-bit sum never grows far beyond 32 bits: 4294967295
        // passes, 4294967296 is refused at its last digit.
        if (result > 0xFFFFFFFFull)
            return false;
        ++digits;
    }
    if (digits == 0)
        return false;
    *value = quint32(result);
    return true;
}

bool CCommandLineParser::matchNumber(const char *name, quint32 *value) const
{
    QString text;
    return matchText(name, &text) && readUnsigned(text, 10, value);
}

bool CCommandLineParser::matchHexNumber(const char *name, quint32 *value) const
{
    QString text;
    return matchText(name, &text) && readUnsigned(text, 16, value);
}

void CCommandLineParser::ParseLine(const QString &line)
{
    const QString text = line.trimmed();
    if (text.isEmpty() || text.startsWith(QLatin1Char('#')) || text.startsWith(QLatin1Char(';')))
        return;
    // Has to come before the test for a single "/", which would take such a comment line for an
    // option.
    if (text.startsWith(QLatin1String("//")))
        return;
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('/')))
        ParseParam(text.mid(1), true, false);
    else
        ParseParam(text, false, false);
}

bool CCommandLineParser::ReadOptionFile(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    if (file.size() > MaxOptionFileBytes)
        return false;
    const QByteArray content = file.read(MaxOptionFileBytes + 1);
    // A short read rejects the file before its first option is applied, so its options never take
    // effect in part.
    if (content.size() != file.size())
        return false;
    for (const QByteArray &raw : content.split('\n')) {
        const QString text = ansi::toText(raw).trimmed();
        if (text.isEmpty() || text.startsWith(QLatin1Char('#')) ||
            text.startsWith(QLatin1Char(';')) || text.startsWith(QLatin1String("//")))
            continue;
        // Unlike in ParseLine, a line without a sign is an option as well: "v=2" and "-v=2" mean
        // the same, and no line here adds a plain argument.
        if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('/')))
            ParseParam(text.mid(1), true, false);
        else
            ParseParam(text, true, false);
    }
    return true;
}

bool CCommandLineParser::LoadIniOptions()
{
    const QFileInfo program(programPath());
    const QString name = program.completeBaseName() + QStringLiteral(".ini");
    // The bare name is the working folder's file; unless that is the
    // program's folder, anyone who could put a file there wrote it, so it
    // may not set options that write files or run programs.
    const QString own = program.absolutePath() + QLatin1Char('/') + name;
    m_inUntrustedFile = QFileInfo(name).absoluteFilePath() != QFileInfo(own).absoluteFilePath();
    const bool read = ReadOptionFile(name);
    m_inUntrustedFile = false;
    if (read)
        return true;
    // A missing file is no error; one that is there but cannot be read (too
    // large, no permission) would leave its options unapplied without a
    // word: the help says so, as for any option file.
    if (QFileInfo::exists(name)) {
        ShowHelp();
        return false;
    }
    if (ReadOptionFile(own))
        return true;
    if (QFileInfo::exists(own))
        ShowHelp();
    return false;
}

bool CCommandLineParser::LoadPresetArguments(const QString &path)
{
    CChunkFile file(path.isEmpty() ? programPath() : path);
    file.Scan();
    // The walk starts behind the last entry and goes backwards until PrevEntry returns null or an
    // entry fails validation. Of the entries met, those with a parent and the arguments tag are
    // read.
    int index = file.GetEntryCount();
    while (ChunkEntry *entry = file.PrevEntry(index)) {
        if (!file.ValidateEntry(entry))
            break;
        if (entry->parent == nullptr || entry->tag != CChunkFile::TagArguments)
            continue;
        file.EnterChunk(entry);
        for (;;) {
            const QString text = file.ReadString();
            // An empty string or a read error ends the chunk; the walk then goes on with the next
            // entry.
            if (file.error() != CChunkFile::NoError || text.isEmpty())
                break;
            ParseLine(text);
        }
        file.LeaveChunk(false);
    }
    return true;
}
