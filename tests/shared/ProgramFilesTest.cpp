#include "FileVersion.h"
#include "LinkStarter.h"
#include "modApi.h"
#include "modFileVersion.h"
#include "modTarnellWeb.h"
#include "modTestFunktion.h"

#include "CIniFile.h"
#include "TestSupport.h"

#include <QFile>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

QString writeStamped(const QString &dir, const QString &name, const QByteArray &stamp)
{
    const QString path = dir + "/" + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray(1000, '\x90') + stamp + QByteArray(500, '\0'));
    return path;
}

} // namespace

TEST(modFileVersion, MinorVersionDecidesAndMissingVersionReadsAsZero)
{
    const QString dir = testsupport::freshDir("fileversion");
    const QString v124 = writeStamped(dir, "old", fileversion::versionStamp("1.24.9.9"));
    const QString v125 = writeStamped(dir, "new", fileversion::versionStamp("1.25.0.0"));
    const QString none = writeStamped(dir, "none", "no stamp here");

    EXPECT_EQ(modFileVersion::isFileVersionAbove24(v124), 0);
    EXPECT_EQ(modFileVersion::isFileVersionAbove24(v125), 1);
    EXPECT_EQ(modFileVersion::isFileVersionAbove24(none), 0);
    EXPECT_EQ(modFileVersion::isFileVersionAbove24(dir + "/missing"), 0);

    EXPECT_EQ(modFileVersion::getFileVersionText(v124), "1.24.9.9");
    EXPECT_EQ(modFileVersion::getFileVersionText(none), "0.0.0.0");
    EXPECT_EQ(modFileVersion::getFileVersionText(dir + "/missing"), "0.0.0.0");

    const modApi::FileProperties p = modApi::fileProperties(v125);
    EXPECT_TRUE(p.exists);
    EXPECT_EQ(p.size, 1000 + fileversion::versionStamp("1.25.0.0").size() + 500);
    EXPECT_EQ(p.version, "1.25.0.0");
    EXPECT_TRUE(p.modified.isValid());
    EXPECT_FALSE(modApi::fileProperties(dir + "/missing").exists);
    QWidget *sheet = modApi::showFileProperties(v125);
    EXPECT_TRUE(sheet->isVisible());
    sheet->close();
}

TEST(LinkStarter, ReportsFailuresByTheirNumbers)
{
    const QString dir = testsupport::freshDir("linkstarter");
    const QString present = writeStamped(dir, "settings.ini", {});
    QList<QUrl> opened;
    bool openerResult = true;
    QStringList boxes;
    LinkStarter starter(
        [&](const QString &text, const QString &title, int style) {
            boxes << title + "|" + text + "|" + QString::number(style);
            return MsgBox::Ok;
        },
        [&](const QUrl &url) {
            opened << url;
            return openerResult;
        });

    starter.shellExecuteChecked(present, "");
    starter.shellExecuteChecked("https://www.tarnell.example/");
    EXPECT_EQ(opened,
              (QList<QUrl>{QUrl::fromLocalFile(present), QUrl("https://www.tarnell.example/")}));
    EXPECT_TRUE(boxes.isEmpty());

    starter.shellExecuteChecked(dir + "\\missing.log");
    openerResult = false;
    starter.shellExecuteChecked(present);
    EXPECT_EQ(boxes, (QStringList{
                         "Tavro LinkStarter|Fehler bei der Ausführung.\r\nShellExecute : error 2 "
                         "(file not found)|16",
                         "Tavro LinkStarter|Fehler bei der Ausführung.\r\nShellExecute : error 31 "
                         "(no file assoc)|16",
                     }));
    EXPECT_EQ(LinkStarter::failureText(8), "Fehler bei der Ausführung.\r\nShellExecute : error 8");
    EXPECT_EQ(LinkStarter::urlOf("C:\\x.ini").scheme(), "file");
}

TEST(modTarnellWeb, ReadsLinksWithDefaultsAndOpensSilently)
{
    const QString dir = testsupport::freshDir("tarnellweb");
    CIniFile ini(dir + "/tavro.ini");
    QList<QUrl> opened;
    LinkStarter starter(
        [](const QString &, const QString &, int) -> int {
            ADD_FAILURE() << "no box expected";
            return MsgBox::Ok;
        },
        [&](const QUrl &url) {
            opened << url;
            return false;
        });
    modTarnellWeb web(&starter);
    ini.WriteString("TarnellWeb", "UrlHomePage", "https://home.example/");
    web.loadWebLinks(ini);
    EXPECT_EQ(web.UrlHomePage, "https://home.example/");
    EXPECT_EQ(web.UrlRfidPortal, modTarnellWeb::defaultRfidPortal);
    web.openDocument(web.UrlRfidPortal);
    web.openDocument(dir + "/missing.pdf");
    EXPECT_EQ(opened, QList<QUrl>{QUrl(modTarnellWeb::defaultRfidPortal)});
    EXPECT_TRUE(modTestFunktion::testFunction());
}
