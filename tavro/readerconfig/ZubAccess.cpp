/*
 * Turns a login into an access level, a level into enabling flags, and tracks whether the advanced
 * area is open. On opening, loginWanted comes first, then loginFinished if a login was asked for,
 * then toggle, because the window applies the level as the area opens.
 */
#include "ZubAccess.h"

#include <QCryptographicHash>

ZubAccessEnabling ZubAccess::enablingOf(int level)
{
    // Level 5 passes the "> 4" tests but not "> 6": it may change the LEDs and channel select,
    // while canChangeRegulation stays false because synthChildren needs 7.
    ZubAccessEnabling e;
    e.ledFrame = level > 4;
    e.synthFrame = level > 4;
    e.synthChildren = level > 6;
    e.channelSelect = level > 4;
    e.synthOptionsFrame = level > 6;
    e.regulationFrame = level > 4;
    e.powerTabShown = level > 6;
    return e;
}

bool ZubAccess::hasDeveloperSwitch(const QString &commandLine)
{
    return commandLine.contains(QLatin1String(DeveloperSwitch), Qt::CaseSensitive);
}

QString ZubAccess::digestOf(const QString &password)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(password.toLower().toUtf8(), QCryptographicHash::Sha256).toHex());
}

int ZubAccess::levelOf(bool ok, const QString &userName, const QString &password,
                       const QString &storedDigest)
{
    // An empty setting ends here at level 0 whatever was typed. Lower-casing matches the digits
    // toHex produces, so the setting may use either case.
    const QString stored = storedDigest.trimmed().toLower();
    if (!ok || stored.isEmpty() || digestOf(password) != stored)
        return Everybody;
    const QString user = userName.toLower();
    if (user == QLatin1String(ServiceUser))
        return Service;
    if (user == QLatin1String(DeveloperUser))
        return Developer;
    return Everybody;
}

QString ZubAccess::buttonCaption() const
{
    if (m_expanded)
        return QStringLiteral("<< normal");
    return m_closedOnce ? QStringLiteral("&advanced >>") : QStringLiteral("&Advanced >>");
}

bool ZubAccess::loginWanted(bool ctrlHeld) const
{
    return !m_expanded && (ctrlHeld || (m_switch && m_level < Developer));
}

QString ZubAccess::presetUserName() const
{
    return m_switch ? QString::fromLatin1(DeveloperUser) : QString();
}

void ZubAccess::loginFinished(bool ok, const QString &userName, const QString &password,
                              const QString &storedDigest)
{
    m_level = levelOf(ok, userName, password, storedDigest);
}

void ZubAccess::toggle()
{
    if (m_expanded)
        m_closedOnce = true;
    m_expanded = !m_expanded;
}
