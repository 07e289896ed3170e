#pragma once

#include "Recorder.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace testsupport {

// What a simulated reader heard and said, as its trace tells it: one line
// an entry ("   12.345 ms  rx link#1  frame FD 3F 11 02 96 9F FE"), as
// `kelvo-sim --trace` prints them.
inline QByteArray traceOf(const kelvosim::Recorder &recorder)
{
    QByteArray trace;
    for (const kelvosim::RecordEntry &entry : recorder.entries())
        trace += kelvosim::Recorder::format(entry).toLatin1() + '\n';
    return trace;
}

// The commands the reader heard, in order, each its command byte and the
// next two (the data's first two bytes, or the CRC) in lower-case hex: a
// frame is its start byte, destination, source, command, data, CRC and
// stop byte. The Gen2 region query is "098f41".
inline QStringList commandsHeard(const QByteArray &trace)
{
    static const QRegularExpression heard(QStringLiteral(
        R"(\brx \S+\s+frame (?:FF )*FD [0-9A-F]{2} [0-9A-F]{2} ([0-9A-F]{2}(?: [0-9A-F]{2}){0,2}))"));
    QStringList commands;
    for (const QRegularExpressionMatch &m : heard.globalMatch(QString::fromLatin1(trace)))
        commands << m.captured(1).remove(u' ').toLower();
    return commands;
}

// Whether the reader heard, after the last version request (command 2), the
// Gen2 region query (command 9 with 8F 41), which the program sends only
// once it has handled the version reply.
inline bool regionQueryFollowsVersionRequest(const QByteArray &trace)
{
    const QStringList commands = commandsHeard(trace);
    for (qsizetype i = commands.size() - 1; i >= 0; --i)
        if (commands.at(i).startsWith(QStringLiteral("02")))
            return commands.indexOf(QStringLiteral("098f41"), i + 1) > i;
    return false;
}

// Whether the reader sent anything after it first heard the region query:
// the program shows a Gen2 reader's version and turns on its menu items
// once it has the answer.
inline bool regionQueryAnswered(const QByteArray &trace)
{
    static const QRegularExpression query(
        QStringLiteral(R"(\brx \S+\s+frame (?:FF )*FD [0-9A-F]{2} [0-9A-F]{2} 09 8F 41)"));
    const QRegularExpressionMatch heard = query.match(QString::fromLatin1(trace));
    return heard.hasMatch() && trace.indexOf(" tx ", heard.capturedEnd()) >= 0;
}

} // namespace testsupport
