/*
 * Keeps the show-reads setting in the INI file and formats the read count.
 */
#include "modBigCounter.h"

#include "CIniFile.h"

void modBigCounter::saveBigCounterSettings(CIniFile &ini) const
{
    // True is stored as -1; loading accepts any nonzero number.
    ini.WriteNumber(QStringLiteral("BigCounter"), QStringLiteral("ShowNumReads"),
                    showNumReads ? -1 : 0);
}

void modBigCounter::loadBigCounterSettings(const CIniFile &ini)
{
    showNumReads =
        ini.GetNumber(QStringLiteral("BigCounter"), QStringLiteral("ShowNumReads"), 0) != 0;
}

QString modBigCounter::readCounterText() const
{
    QString text = QString::number(readCounter);
    // At the limit the text is "2147483647!".
    if (readCounter == MaxReads)
        text += QLatin1Char('!');
    return text;
}
