/*
 * Checks how version stamps are read from files and how files, programs and web addresses are
 * started. The tests write small files into fresh folders and hand the code callbacks that record
 * what would be opened, launched, traced or shown, so nothing is really started. Recorded lists
 * grow through a whole test, so later checks count on the calls made before them.
 */
#include "FileVersion.h"
#include "LinkStarter.h"
#include "modApi.h"
#include "modFileVersion.h"
#include "modTarnellWeb.h"
#include "modTestFunktion.h"

#include "CIniFile.h"
#include "TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Buries the stamp at offset 1000 between filler bytes, so a reader has to search for it. An empty
// stamp gives a plain file of 1500 bytes. The file object closes on return, so the content is
// written out before a caller reads it.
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
    // The expected size adds up the three parts written by the helper.
    EXPECT_EQ(p.size, 1000 + fileversion::versionStamp("1.25.0.0").size() + 500);
    EXPECT_EQ(p.version, "1.25.0.0");
    EXPECT_TRUE(p.modified.isValid());
    EXPECT_FALSE(modApi::fileProperties(dir + "/missing").exists);
}

TEST(LinkStarter, ReportsFailuresByTheirNumbers)
{
    const QString dir = testsupport::freshDir("linkstarter");
    const QString present = writeStamped(dir, "settings.ini", {});
    QList<QUrl> opened;
    // Captured by reference, so changing it later changes what the same opener reports.
    bool openerResult = true;
    QStringList boxes;
    LinkStarter starter(
        [&](const QString &text, const QString &title, int style) {
            // Title, text and style are joined into one string, so a single comparison covers the
            // whole box.
            boxes << title + "|" + text + "|" + QString::number(style);
            return MsgBox::Ok;
        },
        [&](const QUrl &url) {
            opened << url;
            return openerResult;
        });

    starter.shellExecuteChecked(present, "");
    starter.shellExecuteChecked("https://www.tarnell.example/");
    // A local path arrives as a file URL and a web address unchanged; an empty parameter text
    // counts as no parameters.
    EXPECT_EQ(opened,
              (QList<QUrl>{QUrl::fromLocalFile(present), QUrl("https://www.tarnell.example/")}));
    EXPECT_TRUE(boxes.isEmpty());

    // The path mixes slash and backslash. Nothing exists there, so error 2 is expected.
    starter.shellExecuteChecked(dir + "\\missing.log");
    // From here the opener refuses. The file does exist, so the failure is reported as error 31
    // and not as error 2.
    openerResult = false;
    starter.shellExecuteChecked(present);
    EXPECT_EQ(boxes, (QStringList{
                         "Tavro LinkStarter|Fehler bei der Ausführung.\r\nShellExecute : error 2 "
                         "(file not found)|16",
                         "Tavro LinkStarter|Fehler bei der Ausführung.\r\nShellExecute : error 31 "
                         "(no file assoc)|16",
                     }));
    // A number without a known description leaves out the bracketed part.
    EXPECT_EQ(LinkStarter::failureText(8), "Fehler bei der Ausführung.\r\nShellExecute : error 8");
    // The drive letter must not be taken for a URL scheme, which would give "c" here.
    EXPECT_EQ(LinkStarter::urlOf("C:\\x.ini").scheme(), "file");
}

TEST(modTarnellWeb, ReadsLinksWithDefaultsAndOpensSilently)
{
    const QString dir = testsupport::freshDir("tarnellweb");
    CIniFile ini(dir + "/tavro.ini");
    QList<QUrl> opened;
    LinkStarter starter(
        [](const QString &, const QString &, int) -> int {
            // The presenter only exists to fail the test when a box is shown.
            ADD_FAILURE() << "no box expected";
            return MsgBox::Ok;
        },
        [&](const QUrl &url) {
            opened << url;
            // Reporting failure proves the silence: even a refused opening must not lead to a box.
            return false;
        });
    modTarnellWeb web(&starter);
    ini.WriteString("TarnellWeb", "UrlHomePage", "https://home.example/");
    // Only the home page was written to the ini file, so the portal address has to come from its
    // default.
    web.loadWebLinks(ini);
    EXPECT_EQ(web.UrlHomePage, "https://home.example/");
    EXPECT_EQ(web.UrlRfidPortal, modTarnellWeb::defaultRfidPortal);
    web.openDocument(web.UrlRfidPortal);
    web.openDocument(dir + "/missing.pdf");
    // One entry only: the missing document was not passed to the opener.
    EXPECT_EQ(opened, QList<QUrl>{QUrl(modTarnellWeb::defaultRfidPortal)});
    EXPECT_TRUE(modTestFunktion::testFunction());
}

TEST(LinkStarter, ParametersReachAProgramAndAreNeverDroppedSilently)
{
    const QString dir = testsupport::freshDir("linkstarter-params");
    const QString document = writeStamped(dir, "notes.txt", {});
    const QString program = writeStamped(dir, "tool", {});
    // Document and program have the same content; the execute permission is what marks this one as
    // a program.
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);

    QList<QUrl> opened;
    QStringList launched, traced, boxes;
    LinkStarter starter(
        [&](const QString &text, const QString &, int) {
            boxes << text;
            return MsgBox::Ok;
        },
        [&](const QUrl &url) {
            opened << url;
            return true;
        });
    starter.setLauncher([&](const QString &p, const QStringList &args) {
        // The comma shows where the parameters were split: the quoted words stay together as one
        // argument and lose their quotes.
        launched << p + "|" + args.join(',');
        return true;
    });
    starter.setTrace([&](const QString &line) { traced << line; });

    starter.shellExecuteChecked(program, "-x \"two words\"");
    EXPECT_EQ(launched, QStringList{program + "|-x,two words"});
    EXPECT_TRUE(opened.isEmpty());

    // A document cannot take them: refused, traced and reported, not opened
    // without them.
    starter.shellExecuteChecked(document, "-x");
    starter.shellExecuteChecked("https://www.tarnell.example/", "page=2");
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(traced.size(), 2);
    // The trace line names the refused parameters, so they can still be found afterwards.
    EXPECT_TRUE(traced.value(0).contains("-x"));
    EXPECT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes.value(0), LinkStarter::failureText(LinkStarter::ErrorNoAssociation));

    // A missing target is reported as not found even with parameters, and the launcher is not
    // called again: its count stays at one.
    starter.shellExecuteChecked(dir + "/missing", "-x");
    EXPECT_EQ(boxes.value(2), LinkStarter::failureText(LinkStarter::ErrorFileNotFound));
    EXPECT_EQ(launched.size(), 1);
}

TEST(modFileVersion, ReadErrorGivesAnEmptyTextNotANullVersion)
{
    using fileversion::ReadResult;
    const auto reader = [](ReadResult result) {
        return [result](const QString &, fileversion::Version *v) {
            if (result == ReadResult::Found)
                *v = {1, 37, 0, 1};
            return result;
        };
    };
    EXPECT_EQ(modFileVersion::getFileVersionText("x", reader(ReadResult::Found)), "1.37.0.1");
    EXPECT_EQ(modFileVersion::getFileVersionText("x", reader(ReadResult::NoVersion)), "0.0.0.0");
    // Empty text keeps a failed read apart from a file without a version, which reads as 0.0.0.0.
    EXPECT_EQ(modFileVersion::getFileVersionText("x", reader(ReadResult::Error)), "");
    EXPECT_EQ(modFileVersion::isFileVersionAbove24("x", reader(ReadResult::Found)), 1);
    // The yes or no answer has no such third state: a failed read counts as not above 24.
    EXPECT_EQ(modFileVersion::isFileVersionAbove24("x", reader(ReadResult::Error)), 0);

    // The real reader: a missing file has no version, a folder cannot be
    // read as a file.
    const QString dir = testsupport::freshDir("fileversion-errors");
    // The version pointer may be null when only the result matters, as in these two cases.
    EXPECT_EQ(fileversion::readFileVersionResult(dir + "/missing", nullptr), ReadResult::NoVersion);
    EXPECT_EQ(fileversion::readFileVersionResult(dir, nullptr), ReadResult::Error);
    EXPECT_EQ(modFileVersion::getFileVersionText(dir), "");
}
