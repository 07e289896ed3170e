/*
 * Formats message templates and writes trace text to a sink, with the program name in front of
 * each line. m_atLineStart carries over from one debugPrint call to the next, so several calls can
 * build one line. Formatting is a single static routine without state, which the trace and the
 * plain messages share.
 */
#include "modDebugOutput.h"

#include "ProgramTitle.h"
#include "UserPaths.h"

#include <cstdio>

modDebugOutput::modDebugOutput(const QString &programName, Sink sink)
    : m_programName(programName.isEmpty() ? userpaths::programName() : programName)
    , m_sink(std::move(sink))
{
    // Calling an empty std::function throws, so a default is set here and debugPrint can call the
    // sink without a test.
    if (!m_sink) {
        m_sink = [](const QByteArray &bytes) {
            std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
            std::fflush(stderr);
        };
    }
}

void modDebugOutput::debugPrint(const QString &text)
{
    if (!debugOutputEnabled || text.isEmpty())
        return;
    // Callers write a line in pieces and put the line ends where they want
    // them, so the program name leads each line, not each call.
    const QString prefix = m_programName + QStringLiteral(": ");
    QString out;
    out.reserve(text.size() + prefix.size());
    for (const QChar ch : text) {
        // The prefix waits for the first character of a line, so a text ending in a line feed
        // leaves no lone prefix behind.
        if (m_atLineStart) {
            out += prefix;
            m_atLineStart = false;
        }
        out += ch;
        if (ch == QLatin1Char('\n'))
            m_atLineStart = true;
    }
    m_sink(out.toUtf8());
}

QString modDebugOutput::formatMessageList(const QString &text, const QStringList &values)
{
    return substitute(text, values, true);
}

QString modDebugOutput::substitute(const QString &text, const QStringList &values, bool programName)
{
    // Only the template is unescaped, before values go in, so a value such as C:\new keeps its
    // backslash.
    QString escaped = text;
    escaped.replace(QStringLiteral("\\r"), QStringLiteral("\r"));
    escaped.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    escaped.replace(QStringLiteral("\\t"), QStringLiteral("\t"));

    QString out;
    out.reserve(escaped.size());
    const qsizetype n = escaped.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar ch = escaped.at(i);
        if (ch != QLatin1Char('%') || i + 1 >= n) {
            out += ch;
            ++i;
            continue;
        }
        const QChar next = escaped.at(i + 1);
        if (programName && next == QLatin1Char('p')) {
            out += programTitle();
            i += 2;
            continue;
        }
        // The longest run of digits that names a value given: with ten values
        // "%10" is the tenth, with fewer it is the first followed by "0".
        qsizetype best = 0;
        qsizetype index = 0;
        if (next != QLatin1Char('0')) {
            qsizetype j = i + 1;
            qsizetype number = 0;
            while (j < n && escaped.at(j).isDigit() && escaped.at(j).unicode() < 128) {
                number = number * 10 + (escaped.at(j).unicode() - '0');
                // Stopping once the number passes the count also keeps a long run of digits from
                // overflowing it.
                if (number > values.size())
                    break;
                ++j;
                if (number >= 1) {
                    best = j - (i + 1);
                    index = number;
                }
            }
        }
        // No value has this number, so the percent sign is copied and the digits follow as plain
        // text: "%3" with two values stays "%3".
        if (best == 0) {
            out += ch;
            ++i;
            continue;
        }
        out += values.at(index - 1);
        i += 1 + best;
    }
    return out;
}
