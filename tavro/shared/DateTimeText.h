#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// The current date and time as text the way the log files and the HTTP data
// list write it: the locale's short date, a blank and its long time, without
// the time zone the long form of some locales carries ("12/14/26 14:46:05").
namespace datetimetext {

QString dateTimeText(const QDateTime &when, const QLocale &locale = QLocale::system());
// The time alone, in the same long form without the time zone ("14:46:05").
QString timeText(const QTime &when, const QLocale &locale = QLocale::system());

} // namespace datetimetext
