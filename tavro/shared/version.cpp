#include "version.h"

#include <QStringList>

version::version(const QString &fileVersionText)
{
    const QStringList parts = fileVersionText.split(QLatin1Char('.'));
    // A missing or non-numeric part counts as 0, so "2.5" shows as 2.05.0000.
    const auto part = [&](int i) { return i < parts.size() ? parts.at(i).toInt() : 0; };
    m_major = part(0);
    m_minor = part(1);
    m_revision = part(3);
}

QString version::versionString() const
{
    return format(m_major, m_minor, m_revision);
}

QString version::format(int major, int minor, int revision)
{
    return QStringLiteral("%1.%2.%3")
        .arg(major)
        .arg(minor, 2, 10, QLatin1Char('0'))
        .arg(revision, 4, 10, QLatin1Char('0'));
}
