/*
 * Reads two web addresses from the settings and passes a file or address on to the link starter.
 */
#include "modTarnellWeb.h"

#include "CIniFile.h"
#include "LinkStarter.h"

namespace {
const QString kSection = QStringLiteral("TarnellWeb");
}

// The starter is not owned; it must be non-null and outlive this object, because openDocument
// calls through it.
modTarnellWeb::modTarnellWeb(LinkStarter *starter)
    : m_starter(starter)
{}

void modTarnellWeb::loadWebLinks(const CIniFile &settings)
{
    UrlHomePage = settings.GetString(kSection, QStringLiteral("UrlHomePage"),
                                     QString::fromLatin1(defaultHomePage));
    UrlRfidPortal = settings.GetString(kSection, QStringLiteral("UrlRfidPortal"),
                                       QString::fromLatin1(defaultRfidPortal));
}

void modTarnellWeb::openDocument(const QString &fileOrAddress, QWidget *window)
{
    Q_UNUSED(window);
    m_starter->execute(fileOrAddress);
}
