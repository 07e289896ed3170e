/*
 * Splits the command line into arguments and turns the port and baud rate switches into fields of
 * m_connection. parseCommandLine() drives it: it picks the switch by its first two characters and
 * hands the rest to one of the two check methods. Those read numbers with the helpers at the top,
 * which throw CommandLineError when a text is no number or does not fit its type. Each error is
 * caught within its own argument and shown through the presenter, so the remaining arguments are
 * still read.
 */
#include "CommandLine.h"

#include "ErrorText.h"
#include "modDebugOutput.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr QChar Quote = u'"';
constexpr QChar Blank = u' ';

// Digits beyond this many cannot give a value that fits any of our widths;
// reading stops there so a long argument cannot overflow the reader itself.
constexpr int MaxDigits = 40;

// A whole text that reads as a number (blanks around it, a sign, a fraction,
// an exponent are fine).
bool isNumeric(const QString &text, double &value)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > MaxDigits)
        return false;
    for (const QChar c : t) {
        if (!(c.isDigit() || c == u'.' || c == u'+' || c == u'-' || c == u'e' || c == u'E'))
            return false;
    }
    bool ok = false;
    value = t.toDouble(&ok);
    return ok && std::isfinite(value);
}

// The number a text begins with (blanks skipped first): sign, digits,
// fraction, exponent; 0 when it begins with none.
double leadingNumber(const QString &text)
{
    int i = 0;
    while (i < text.size() && text[i] == Blank)
        ++i;
    const int start = i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    // QChar::isDigit() is also true for digits of other scripts; the limit of 128 keeps to 0 to 9.
    const auto digits = [&] {
        while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128)
            ++i;
    };
    digits();
    if (i < text.size() && text[i] == u'.') {
        ++i;
        digits();
    }
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        // Looks ahead with j so that an "e" without digits behind it is not taken in: "9600e+"
        // still reads as 9600.
        int j = i + 1;
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        if (j < text.size() && text[j].isDigit()) {
            i = j;
            digits();
        }
    }
    const QString number = text.mid(start, i - start);
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (ok)
        return value;
    // An exponent too large for a double: beyond every width we convert to.
    const bool hasDigit =
        std::any_of(number.begin(), number.end(), [](QChar c) { return c.isDigit(); });
    return hasDigit ? std::numeric_limits<double>::infinity() : 0.0;
}

// The hexadecimal number a text begins with; a text that begins with none
// reads as 0. Saturates instead of wrapping.
qint64 leadingHex(const QString &text)
{
    // One more than the largest qint32, so toWidth() reports an overflow for it in any width used
    // here. Returning at this bound also keeps the multiplication by 16 within qint64.
    constexpr qint64 Beyond = qint64(std::numeric_limits<qint32>::max()) + 1;
    qint64 value = 0;
    for (const QChar c : text) {
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c.unicode() - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c.unicode() - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c.unicode() - u'A' + 10;
        if (digit < 0)
            break;
        value = value * 16 + digit;
        if (value >= Beyond)
            return Beyond;
    }
    return value;
}

// Rounds to the nearest whole number (halves to even) and checks the width.
template <typename Int>
Int toWidth(double value)
{
    // The range is checked after rounding and before the cast, as casting a double that does not
    // fit is undefined. For qint16, 32767.4 becomes 32767, but 32767.5 rounds to 32768 and throws.
    const double rounded = std::nearbyint(value);
    if (!std::isfinite(rounded) || rounded < double(std::numeric_limits<Int>::min()) ||
        rounded > double(std::numeric_limits<Int>::max()))
        throw CommandLineError{errortext::Overflow};
    return Int(rounded);
}

// The strict reader: the whole text must be a number, so "3x" throws TypeMismatch, whereas
// leadingNumber() would read 3.
template <typename Int>
Int numberOf(const QString &text)
{
    double value = 0;
    if (!isNumeric(text, value))
        throw CommandLineError{errortext::TypeMismatch};
    return toWidth<Int>(value);
}

} // namespace

QString CommandLine::joinArguments(const QStringList &arguments)
{
    QStringList parts;
    parts.reserve(arguments.size());
    for (const QString &argument : arguments) {
        // Quotes keep an argument with blanks in one piece and an empty one visible when
        // arguments() splits the line again: -c:1 and a b become -c:1 "a b".
        if (argument.isEmpty() || argument.contains(Blank))
            parts.append(Quote + argument + Quote);
        else
            parts.append(argument);
    }
    return parts.join(Blank);
}

QStringList CommandLine::arguments(const QString &line)
{
    // A quote opens a quoted argument only at the start of one; inside a plain argument it is
    // dropped, and blanks there still split. A closing quote ends the argument even with no blank
    // behind it, so "a"b gives a and b, and "" gives an empty argument.
    enum class State { Between, Plain, Quoted };
    QStringList result;
    QString current;
    State state = State::Between;
    for (const QChar c : line) {
        switch (state) {
        case State::Between:
            if (c == Quote) {
                state = State::Quoted;
            } else if (c != Blank) {
                state = State::Plain;
                current.append(c);
            }
            break;
        case State::Plain:
            if (c == Blank) {
                result.append(current);
                current.clear();
                state = State::Between;
            } else if (c != Quote) {
                current.append(c);
            }
            break;
        case State::Quoted:
            if (c == Quote) {
                result.append(current);
                current.clear();
                state = State::Between;
            } else {
                current.append(c);
            }
            break;
        }
    }
    // The last argument has no blank after it, and a quoted one may lack its closing quote; both
    // are added here.
    if (state != State::Between)
        result.append(current);
    return result;
}

// Counts from 1 and splits the line anew on each call; a number out of range gives an empty
// string.
QString CommandLine::commandLineArg(int n) const
{
    const QStringList args = arguments(m_line);
    return n >= 1 && n <= args.size() ? args.at(n - 1) : QString();
}

QString CommandLine::errorBoxText(int errorNumber, const QString &procedure)
{
    return QStringLiteral("Error %1 (%2) in %3(MDIForm1)")
        .arg(errorNumber)
        .arg(errortext::description(errorNumber), procedure);
}

void CommandLine::parseCommandLine(modDebugOutput &trace, const MsgBox::Presenter &presenter)
{
    trace.debugPrintF(QStringLiteral("commandline %1\n"), m_line);
    const QStringList args = arguments(m_line);
    for (const QString &original : args) {
        // Lower case makes the switches and the "com" prefix independent of case, and it also
        // means that a host name is stored in lower case.
        const QString argument = original.toLower();
        const QString head = argument.left(2);
        const QString rest = argument.mid(2);
        try {
            if (head == u"-c" || head == u"/c") {
                // The inner try exists to name checkCommandlinePort in the message; the outer one
                // names checkCommandlineBaudrate.
                try {
                    checkCommandlinePort(rest, trace);
                } catch (const CommandLineError &e) {
                    presenter(errorBoxText(e.number, QStringLiteral("checkCommandlinePort")),
                              QString(), MsgBox::OkOnly);
                }
            } else if (head == u"-b" || head == u"/b") {
                checkCommandlineBaudrate(rest, trace);
            }
        } catch (const CommandLineError &e) {
            presenter(errorBoxText(e.number, QStringLiteral("checkCommandlineBaudrate")), QString(),
                      MsgBox::OkOnly);
        }
    }
}

// Takes an optional colon, optional addresses separated by "@", and then a port number, "com" with
// a number, or a host with an optional TCP port. For example ":5@1a@com3" gives destination 26 and
// serial port 3. Fields assigned before a throw keep their new values.
void CommandLine::checkCommandlinePort(const QString &text, modDebugOutput &trace)
{
    QString value = text;
    if (value.startsWith(u':'))
        value.remove(0, 1);

    const QStringList parts = value.split(u'@');
    QString destination;
    QString port;
    if (parts.size() >= 3) {
        destination = parts.at(1); // parts[0], a remote address, is not used here
        port = parts.at(2);
    } else if (parts.size() == 2) {
        destination = parts.at(0);
        port = parts.at(1);
    } else {
        port = value;
    }
    // The destination is read as hexadecimal and must fit a qint16, so "7fff" is the largest that
    // passes.
    if (parts.size() >= 2)
        m_connection.cmdLineDestination = toWidth<qint16>(double(leadingHex(destination)));

    double number = 0;
    // A text with a point is left to the host branch, since "10.5" would otherwise count as a
    // number.
    if (isNumeric(port, number) && !port.contains(u'.')) {
        m_connection.cmdLineComPort = toWidth<qint16>(number);
    } else if (port.left(3) != u"com") {
        m_connection.cmdLineConnectionType = 2;
        const QStringList hostAndPort = port.split(u':');
        // split() returns at least one part, so at(0) exists even for an empty text.
        m_connection.cmdLineHost = hostAndPort.at(0);
        trace.debugPrintF(QStringLiteral("ip-address: %1\n"), m_connection.cmdLineHost);
        // Without a colon cmdLineTcpPort keeps the value it had.
        if (hostAndPort.size() >= 2) {
            m_connection.cmdLineTcpPort = numberOf<qint32>(hostAndPort.at(1));
            trace.debugPrintF(QStringLiteral("tcp port: %1\n"), m_connection.cmdLineTcpPort);
        }
        return;
    } else {
        // Throws for "com" without a number, before the connection type below is touched.
        m_connection.cmdLineComPort = numberOf<qint16>(port.mid(3));
    }
    m_connection.cmdLineConnectionType = 1;
    trace.debugPrintF(QStringLiteral("serial port: %1\n"), m_connection.cmdLineComPort);
}

void CommandLine::checkCommandlineBaudrate(const QString &text, modDebugOutput &trace)
{
    // Trailing text is ignored, so "115200bps" gives 115200, and a text without a leading number
    // gives 0. A number too large for qint32, such as "1e10", throws Overflow.
    m_connection.cmdLineBaudRate = toWidth<qint32>(leadingNumber(text.left(MaxDigits)));
    trace.debugPrintF(QStringLiteral("bps:%1\n"), m_connection.cmdLineBaudRate);
}
