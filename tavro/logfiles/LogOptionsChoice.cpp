/*
 * Translates what the operator picks into bits of options.LogFlags and back, and renders sample
 * log lines from the same options. Nothing is cached: preview() works out stamp, markers and
 * delimiter anew on each call, so it follows the last setter at once. Several flags are negative
 * ("No..."), so a clear bit means the feature is on.
 */
#include "LogOptionsChoice.h"

#include "DateTimeText.h"
#include "LogClock.h"
#include "NumberPattern.h"

// The clock is held by reference and must outlive this object.
LogOptionsChoice::LogOptionsChoice(const AutoLogOptions &inForce, const LogClock &clock,
                                   const QLocale &locale)
    : options(inForce)
    , m_clock(clock)
    , m_locale(locale)
{}

QString LogOptionsChoice::infoText()
{
    return QStringLiteral("Select options for the AutoLog feature.") + u' ' +
           QStringLiteral("(NOTE : In Tavro ALT+L switches logging on/off)");
}

LogOptionsChoice::TimeFormat LogOptionsChoice::timeFormat() const
{
    // Tested first because both stamp bits can be set together: 32 and 16 at once read as
    // NoTimestamp. sampleTimestamp() keeps the same order.
    if (options.LogFlags & AutoLogOptions::NoStamp)
        return NoTimestamp;
    if (options.LogFlags & AutoLogOptions::ElapsedStamp)
        return Milliseconds;
    return DateAndClock;
}

void LogOptionsChoice::setFlag(qint32 bit, bool on)
{
    if (on)
        options.LogFlags |= bit;
    else
        options.LogFlags &= ~bit;
}

void LogOptionsChoice::setTimeFormat(TimeFormat format)
{
    switch (format) {
    case NoTimestamp:
        setFlag(AutoLogOptions::NoStamp, true);
        break;
    case DateAndClock:
        setFlag(AutoLogOptions::NoStamp | AutoLogOptions::ElapsedStamp, false);
        break;
    case Milliseconds:
        setFlag(AutoLogOptions::ElapsedStamp, true);
        setFlag(AutoLogOptions::NoStamp, false);
        break;
    }
}

QString LogOptionsChoice::sampleTimestamp() const
{
    if (options.LogFlags & AutoLogOptions::NoStamp)
        return QString();
    // The separator is part of the stamp (a comma here, two blanks below), so a line without a
    // stamp starts directly with its content.
    if (!(options.LogFlags & AutoLogOptions::ElapsedStamp))
        return datetimetext::dateTimeText(m_clock.now(), m_locale) + u',';
    return numberpattern::format(SampleMilliseconds, options.FormatMilliseconds, m_locale) +
           QStringLiteral("  ");
}

QString LogOptionsChoice::hexWithDelimiter(const QString &hex) const
{
    QString out;
    for (qsizetype i = 0; i < hex.size(); i += 2) {
        if (i > 0)
            out += options.ByteDelimiter;
        out += hex.mid(i, 2);
    }
    return out;
}

QString LogOptionsChoice::preview() const
{
    const QString crlf = QStringLiteral("\r\n");
    QString text;
    if (logStandard())
        text += sampleTimestamp() + QString::fromLatin1(SampleDataLine) + crlf;
    if (logBusRx())
        text += sampleTimestamp() + options.RxMarker +
                hexWithDelimiter(QString::fromLatin1(SampleRxFrame)) + crlf;
    if (logBusTx()) {
        QString line = sampleTimestamp() + options.TxMarker;
        // Each dummy byte brings its own delimiter, so with "-" the line runs on as "FF-FF-FD-3F".
        if (logLeadingDummies())
            line += QStringLiteral("FF") + options.ByteDelimiter + QStringLiteral("FF") +
                    options.ByteDelimiter;
        text += line + hexWithDelimiter(QString::fromLatin1(SampleTxFrame)) + crlf;
    }
    return text;
}
