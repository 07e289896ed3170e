#include "DateTimeText.h"

namespace datetimetext {

namespace {

// The long time format without its time-zone part: a log line must not change
// its width with the zone's name, and the design's time text has none.
QString timeFormatWithoutZone(const QLocale &locale)
{
    QString format = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't')
            continue;
        out += c;
    }
    return out.trimmed();
}

} // namespace

QString dateTimeText(const QDateTime &when, const QLocale &locale)
{
    return locale.toString(when.date(), QLocale::ShortFormat) + u' ' +
           locale.toString(when.time(), timeFormatWithoutZone(locale));
}

QString timeText(const QTime &when, const QLocale &locale)
{
    return locale.toString(when, timeFormatWithoutZone(locale));
}

} // namespace datetimetext
