#pragma once

#include "MsgBox.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

class modDebugOutput;

// Tavro's command line. The program reads one line (argv joined by blanks,
// an argument that holds a blank put in quotes), searches it for switches
// as substrings and splits it into arguments for "-c" and "-b".
//
// Switches found anywhere in the line, also inside another argument:
//   lower-cased line: "-debugoutput", "-nologo", "-dowser", "-autolog"
//   line as given:    "-fft", "-myinifile", "-server", "-httpserver",
//                     "-httpport:", "-localport:", "-mirsekvoto"
// Arguments, lower-cased: "-c"/"/c" names the connection, "-b"/"/b" the
// baud rate.
class CommandLine
{
public:
    // The values of "-c" and "-b"; zero or empty means not given.
    struct Connection
    {
        qint16 cmdLineDestination = 0;
        qint16 cmdLineComPort = 0;
        QString cmdLineHost;
        qint32 cmdLineTcpPort = 0;
        qint16 cmdLineConnectionType = 0;
        qint32 cmdLineBaudRate = 0;
    };

    CommandLine() = default;
    explicit CommandLine(const QString &line)
        : m_line(line)
    {}

    // argv without the program name, joined into the line; an argument that
    // holds a blank (or is empty) goes in double quotes.
    static QString joinArguments(const QStringList &arguments);

    QString line() const { return m_line; }

    // The arguments of a line: a blank separates, a double quote starts a
    // quoted argument that only the next double quote ends; quotes are never
    // part of an argument.
    static QStringList arguments(const QString &line);
    int commandLineArgCount() const { return int(arguments(m_line).size()); }
    // Argument n, counted from 1; empty when there is none.
    QString commandLineArg(int n) const;

    // A switch anywhere in the line, compared in the line's own case.
    bool contains(const QString &switchText) const { return m_line.contains(switchText); }
    // A switch anywhere in the lower-cased line.
    bool containsAnyCase(const QString &lowerSwitchText) const
    {
        return m_line.toLower().contains(lowerSwitchText);
    }

    bool debugOutput() const { return containsAnyCase(QStringLiteral("-debugoutput")); }
    bool noLogo() const { return containsAnyCase(QStringLiteral("-nologo")); }
    bool dowser() const { return containsAnyCase(QStringLiteral("-dowser")); }
    bool autoLog() const { return containsAnyCase(QStringLiteral("-autolog")); }
    bool fft() const { return contains(QStringLiteral("-fft")); }
    bool myIniFile() const { return contains(QStringLiteral("-myinifile")); }
    bool server() const { return contains(QStringLiteral("-server")); }
    // The reader settings window's access level 7; kept for that window.
    bool accessLevelSwitch() const { return contains(QStringLiteral("-mirsekvoto")); }

    // Reads "-c" and "-b" from every argument in turn into `connection()`,
    // so a later one overwrites an earlier one. A value that does not fit its
    // width (or a number that cannot be read) shows the error box of the
    // procedure that read it; the values set until then stay. Traces what it
    // finds.
    void parseCommandLine(modDebugOutput &trace, const MsgBox::Presenter &presenter);

    const Connection &connection() const { return m_connection; }

    // The two readers, open for their tests. They throw CommandLineError.
    void checkCommandlinePort(const QString &text, modDebugOutput &trace);
    void checkCommandlineBaudrate(const QString &text, modDebugOutput &trace);

    // The text of the error box of a failure in `procedure`.
    static QString errorBoxText(int errorNumber, const QString &procedure);

private:
    QString m_line;
    Connection m_connection;
};

// A failure while reading a command-line value, with its error number
// (errortext::Overflow, errortext::TypeMismatch).
struct CommandLineError
{
    int number;
};
