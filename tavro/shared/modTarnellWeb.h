#pragma once

#include <QString>

class CIniFile;
class LinkStarter;
class QWidget;

// The maker's two web addresses behind two entries of the main window's menu,
// kept in the settings file ([TarnellWeb] "UrlHomePage", "UrlRfidPortal").
class modTarnellWeb
{
public:
    static constexpr char defaultHomePage[] = "https://www.tarnell.example/";
    static constexpr char defaultRfidPortal[] = "https://www.tarnell.example/en/rfid/";

    explicit modTarnellWeb(LinkStarter *starter);

    QString UrlHomePage = QString::fromLatin1(defaultHomePage);
    QString UrlRfidPortal = QString::fromLatin1(defaultRfidPortal);

    // Reads both addresses; a missing key gives its default.
    void loadWebLinks(const CIniFile &settings);

    // Opens the file or address; nothing is reported. `window` is the owner
    // the desktop would place its window by; the desktop decides here.
    void openDocument(const QString &fileOrAddress, QWidget *window = nullptr);

private:
    LinkStarter *m_starter;
};
