/*
 * Checks how a reader's register image is saved to a parameter file and loaded back, including the
 * header, the file type check and the messages on failure. The fixture joins the parameter file
 * object to a register image and scripted services: dialogs return a preset answer, while boxes
 * and dialog questions are recorded for the checks. Opening a file reads its header into the rd
 * fields, and a following load without a dialog puts the register section into the image. Files
 * are real ones in a temporary folder, so the tests can compare bytes on disk and change a file
 * between two calls.
 */
#include "CParameterFile.h"

#include "CIniFile.h"
#include "CZub.h"
#include "IniDocument.h"
#include "ReaderState.h"
#include "modZub.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Box
{
    QString text;
    QString title;
    int style;
};

// A parameter file over a register image, with scripted dialogs and boxes
// in a scratch folder.
struct Rig
{
    // Declaration order matters here: settings builds its path from dir, and zub is constructed on
    // identity, so dir and identity must come first. Members are destroyed in reverse order, which
    // keeps the folder until the objects that use it are gone.
    QTemporaryDir dir;
    CIniFile settings{dir.filePath(QStringLiteral("tavro.ini"))};
    ReaderIdentity identity;
    CZub zub{identity};
    CParameterFile file;
    QList<Box> boxes;
    QList<CParameterFile::FileQuestion> questions;
    // What the next dialog answers (empty: cancelled).
    QString answer;

    Rig()
    {
        CParameterFile::Services s;
        s.presenter = [this](const QString &text, const QString &title, int style) {
            boxes << Box{text, title, style};
            return MsgBox::Ok;
        };
        // Keeps the question for later checks and answers with the current value of answer, read
        // at the time of the call. A test can therefore set or change it after the Rig is built.
        s.fileDialog = [this](const CParameterFile::FileQuestion &q) {
            questions << q;
            return answer;
        };
        s.settings = &settings;
        s.now = [] { return QDateTime(QDate(2026, 12, 14), QTime(22, 5, 0)); };
        file.setServices(s);
        file.wrGenerator = QStringLiteral("Tavro");
        file.wrGeneratorVersion = QStringLiteral("1.80.16");
        modZub::initZubParameterFile(file);
        file.parameterClass = &zub;
        // Firmware 0x106 selects the 117-byte image, so the tests here can count on 117 register
        // keys. The type and version given to zub are what a save writes under DeviceInfo.
        identity.firmwareVersion = 0x106;
        zub.setDeviceType(0x2063);
        zub.setFirmwareVersion(0x106);
    }

    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }

    // A file that can't be opened reads as empty bytes, the same as an empty file. Tests that need
    // to know whether a file exists ask for that directly.
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Opened without text mode, so line ends reach the disk as given. A fatal assertion needs a
    // function that returns void, and it leaves only this helper, not the calling test.
    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST(CParameterFile, SaveWritesHeaderDeviceInfoAndBodyInOrder)
{
    Rig r;
    // Filling the image with 0x0A makes the padded form 0x0A visible in the file. The last
    // register is number 116, whose key is 74 in hex.
    r.zub.bufToKonfigurationsRegister(QByteArray(117, char(0x0A)));
    r.file.wrDescription = QStringLiteral("line 7");
    r.answer = r.path("reader");
    ASSERT_TRUE(r.file.saveParameters(true));
    EXPECT_TRUE(r.boxes.isEmpty());

    ASSERT_EQ(r.questions.size(), 1);
    const CParameterFile::FileQuestion &q = r.questions.first();
    EXPECT_TRUE(q.save);
    EXPECT_TRUE(q.overwritePrompt);
    EXPECT_EQ(q.title, QStringLiteral("save settings as"));
    EXPECT_EQ(q.filter, QStringLiteral("Configuration (*.cfg)|*.cfg|All (*.*)| *.*"));
    EXPECT_EQ(q.filterIndex, 1);
    EXPECT_EQ(q.defaultExtension, QStringLiteral("*.cfg"));
    // A name without extension gets ".cfg".
    EXPECT_EQ(r.file.Filename(), r.path("reader.cfg"));

    const IniDocument doc = IniDocument::parse(Rig::read(r.path("reader.cfg")));
    EXPECT_EQ(doc.sectionNames(),
              QStringList({QStringLiteral("FileType"), QStringLiteral("DeviceInfo"),
                           QStringLiteral("configuration register")}));
    EXPECT_EQ(doc.keyNames(u"FileType"),
              QStringList({QStringLiteral("Generator"), QStringLiteral("GeneratorVersion"),
                           QStringLiteral("FileType"), QStringLiteral("FileTypeDescription"),
                           QStringLiteral("Date"), QStringLiteral("Description")}));
    EXPECT_EQ(doc.value(u"FileType", u"Generator"), QStringLiteral("Tavro"));
    EXPECT_EQ(doc.value(u"FileType", u"GeneratorVersion"), QStringLiteral("1.80.16"));
    EXPECT_EQ(doc.value(u"FileType", u"FileType"), QStringLiteral("0x4142"));
    EXPECT_EQ(doc.value(u"FileType", u"FileTypeDescription"),
              QStringLiteral("tarnell UHF Reader configuration register"));
    // Only the presence of a date is checked, so its format can change without touching this test.
    EXPECT_FALSE(doc.value(u"FileType", u"Date").value_or(QString()).isEmpty());
    EXPECT_EQ(doc.value(u"FileType", u"Description"), QStringLiteral("line 7"));
    EXPECT_EQ(doc.value(u"DeviceInfo", u"DeviceType"), QStringLiteral("0x2063"));
    EXPECT_EQ(doc.value(u"DeviceInfo", u"FirmwareVersion"), QStringLiteral("0x106"));
    EXPECT_EQ(doc.keyNames(u"configuration register").size(), 117);
    EXPECT_EQ(doc.value(u"configuration register", u"74"), QStringLiteral("0x0A"));
}

TEST(CParameterFile, SavingOverAFileReplacesItsSectionsAndKeepsTheOthers)
{
    Rig r;
    const QString path = r.path("over.cfg");
    // The old file has keys that a new save doesn't write: Old in the header, and FF, which is
    // register 255 and lies beyond the 117-byte image. Merging into the existing sections would
    // leave both behind.
    Rig::write(path, "; notes\r\n[FileType]\r\nFileType=0x1\r\nOld=1\r\n[Mine]\r\nk=v\r\n"
                     "[configuration register]\r\nFF=0x01\r\n[DeviceInfo]\r\nDeviceType=0x1\r\n"
                     "[Tail]\r\nt=1\r\n");
    r.file.setFilename(path);
    ASSERT_TRUE(r.file.saveParameters(false));
    EXPECT_TRUE(r.questions.isEmpty());
    const QByteArray bytes = Rig::read(path);
    // The saved sections are taken out and appended at the end in their own order, so Mine and
    // Tail move up while the leading comment line stays on top.
    EXPECT_TRUE(bytes.startsWith("; notes\r\n[Mine]\r\nk=v\r\n[Tail]\r\nt=1\r\n[FileType]\r\n"))
        << bytes.constData();
    const IniDocument doc = IniDocument::parse(bytes);
    EXPECT_EQ(
        doc.sectionNames(),
        QStringList({QStringLiteral("Mine"), QStringLiteral("Tail"), QStringLiteral("FileType"),
                     QStringLiteral("DeviceInfo"), QStringLiteral("configuration register")}));
    EXPECT_FALSE(doc.value(u"FileType", u"Old"));
    EXPECT_FALSE(doc.value(u"configuration register", u"FF"));
}

TEST(CParameterFile, RoundTripThroughTheFile)
{
    Rig r;
    QByteArray image;
    // The bytes go up in steps of 3 and wrap at 256: register 116 gets 348 - 256 = 92. Since 3 and
    // 256 have no common factor, no value repeats within 117 bytes, and a swapped or shifted
    // register would show.
    for (int i = 0; i < 117; ++i)
        image.append(char(i * 3));
    r.zub.bufToKonfigurationsRegister(image);
    r.answer = r.path("trip.cfg");
    ASSERT_TRUE(r.file.saveParameters(true));

    // A second Rig has its own folder, identity and image, so nothing can carry over except
    // through the file. The file lies in the first Rig's folder, which must still exist here.
    Rig back;
    back.identity.firmwareVersion = 0x106;
    back.answer = r.path("trip.cfg");
    back.file.wrDescription.clear();
    ASSERT_TRUE(back.file.getFilenameOpen(true));
    EXPECT_EQ(back.questions.first().title, QStringLiteral("load settings from"));
    EXPECT_TRUE(back.questions.first().fileMustExist);
    EXPECT_FALSE(back.questions.first().save);
    // The rd fields are filled by the open call alone, before the body is loaded, so a caller can
    // show the header first.
    EXPECT_EQ(back.file.rdFileType, 0x4142);
    EXPECT_EQ(back.file.rdGenerator, QStringLiteral("Tavro"));
    EXPECT_EQ(back.file.rdGeneratorVersion, QStringLiteral("1.80.16"));
    EXPECT_EQ(back.file.rdFileTypeDescription,
              QStringLiteral("tarnell UHF Reader configuration register"));
    EXPECT_EQ(back.file.rdDeviceType, 0x2063);
    EXPECT_EQ(back.file.rdFirmwareVersion, 0x106);
    EXPECT_EQ(back.file.loadParameters(false), 117);
    EXPECT_EQ(back.zub.image(), image);
    EXPECT_TRUE(back.boxes.isEmpty());
}

TEST(CParameterFile, AnotherFileTypeIsRefusedAndItsBodyNotRead)
{
    struct Case
    {
        const char *header;
        bool accepted;
    };
    // The type is compared as a number: 16706 is 0x4142 in decimal, and the case of the key and
    // the spaces around the value don't matter. An empty value, a header without the key and a
    // file without the section are refused like a different type. The generator isn't part of the
    // check.
    const Case cases[] = {
        {"[FileType]\nFileType=0x4142\nGenerator=other\nGeneratorVersion=9\n", true},
        {"[FileType]\nFileType=16706\n", true},
        {"[FileType]\nfiletype = 0x4142 \n", true},
        {"[FileType]\nFileType=0x4143\n", false},
        {"[FileType]\nFileType=\n", false},
        {"[FileType]\nGenerator=Tavro\n", false},
        {"", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.header);
        Rig r;
        const QString path = r.path("typed.cfg");
        Rig::write(path, QByteArray(c.header) + "[configuration register]\n0F=0x80\n");
        r.answer = path;
        r.file.errorBoxTitle = QStringLiteral("Tavro : load configuration");
        EXPECT_EQ(r.file.getFilenameOpen(true), c.accepted);
        EXPECT_EQ(r.file.loadParameters(false), c.accepted ? 1 : 0);
        EXPECT_EQ(quint8(r.zub.image()[15]), c.accepted ? 0x80 : 0x00);
        if (c.accepted) {
            EXPECT_TRUE(r.boxes.isEmpty());
            continue;
        }
        // One box comes from the open call and one from the load, which checks the type again for
        // itself and doesn't rely on the earlier answer.
        ASSERT_EQ(r.boxes.size(), 2);
        EXPECT_EQ(r.boxes[0].text, QStringLiteral("wrong file type"));
        EXPECT_EQ(r.boxes[0].title, QStringLiteral("Tavro : load configuration"));
        EXPECT_EQ(r.boxes[0].style, MsgBox::OkOnly | MsgBox::Critical);
    }
}

// A file above the size bound is refused with the reason, on every way of
// loading it, and nothing of it is read.
TEST(CParameterFile, AFileOverTheSizeLimitIsReportedAsTooLarge)
{
    enum class Way { OpenDialog, LoadWithDialog, LoadChosen };
    for (const Way way : {Way::OpenDialog, Way::LoadWithDialog, Way::LoadChosen}) {
        SCOPED_TRACE(int(way));
        Rig r;
        const QString path = r.path("large.cfg");
        Rig::write(path, "[FileType]\nFileType=0x4142\n[configuration register]\n0F=0x80\n");
        {
            QFile grow(path);
            ASSERT_TRUE(grow.resize(17 * 1024 * 1024));
        }
        r.answer = path;
        r.file.errorBoxTitle = QStringLiteral("Tavro : load configuration");
        switch (way) {
        case Way::OpenDialog:
            EXPECT_FALSE(r.file.getFilenameOpen(true));
            break;
        case Way::LoadWithDialog:
            EXPECT_EQ(r.file.loadParameters(true), 0);
            break;
        case Way::LoadChosen:
            r.file.setFilename(path);
            EXPECT_EQ(r.file.loadParameters(false), 0);
            break;
        }
        ASSERT_EQ(r.boxes.size(), 1);
        // Both places marked %1 take the path, because arg replaces every occurrence of the lowest
        // marker. Exactly one box also means that no message about the file type follows.
        EXPECT_EQ(r.boxes[0].text, QStringLiteral("could not read %1 (%1 is larger than "
                                                  "16777216 bytes)")
                                       .arg(path));
        EXPECT_EQ(r.boxes[0].title, QStringLiteral("Tavro : load configuration"));
        EXPECT_EQ(r.boxes[0].style, MsgBox::OkOnly | MsgBox::Critical);
        EXPECT_EQ(r.file.rdFileType, 0);
        EXPECT_EQ(quint8(r.zub.image()[15]), 0x00);
    }
}

// The file is read once, when it is chosen: what the header check (and the
// operator's confirmation) saw is what loads, even when the file changes
// before the load.
TEST(CParameterFile, TheLoadTakesTheFileAsItWasWhenChosen)
{
    Rig r;
    const QString path = r.path("chosen.cfg");
    Rig::write(path, "[FileType]\nFileType=0x4142\n[configuration register]\n0F=0x80\n");
    r.answer = path;
    ASSERT_TRUE(r.file.getFilenameOpen(true));
    // The new content has another type and another register value, so reading the disk again would
    // either refuse the load or store 0x11 where 0x80 is expected.
    Rig::write(path, "[FileType]\nFileType=0x4143\n[configuration register]\n0F=0x11\n");
    EXPECT_EQ(r.file.loadParameters(false), 1);
    EXPECT_EQ(quint8(r.zub.image()[15]), 0x80);
    EXPECT_TRUE(r.boxes.isEmpty());

    // A later load reads the file again.
    EXPECT_EQ(r.file.loadParameters(false), 0);
    // The kept content serves one load. The second one meets type 0x4143 on the disk and is
    // refused.
    ASSERT_EQ(r.boxes.size(), 1);
    EXPECT_EQ(r.boxes[0].text, QStringLiteral("wrong file type"));
}

TEST(CParameterFile, OpenWithoutCheckAcceptsAnyFileAndFillsTheFields)
{
    Rig r;
    const QString path = r.path("plain.ini");
    Rig::write(path, "[FileType]\nFileType=0x77\nDescription=from elsewhere\n");
    r.answer = path;
    EXPECT_TRUE(r.file.getFilenameOpen(false));
    EXPECT_EQ(r.file.rdFileType, 0x77);
    EXPECT_EQ(r.file.rdDescription, QStringLiteral("from elsewhere"));
    // A number that isn't in the header comes back as 0, so 0 can't be told from a value that was
    // left out.
    EXPECT_EQ(r.file.rdDeviceType, 0);
    EXPECT_EQ(r.file.rdFirmwareVersion, 0);
    EXPECT_TRUE(r.boxes.isEmpty());
    // The body load still checks.
    EXPECT_EQ(r.file.loadParameters(false), 0);
    // Opening without the check doesn't carry over to the load: type 0x77 is still refused there,
    // with the single box counted here.
    ASSERT_EQ(r.boxes.size(), 1);
}

TEST(CParameterFile, CancelledDialogsEndQuietly)
{
    // The answer starts out empty, which stands for a cancelled dialog. Each of the three calls
    // asks once and returns its failure value without a message, and the chosen file name stays
    // what it was.
    Rig r;
    const QString before = r.file.Filename();
    EXPECT_FALSE(r.file.getFilenameOpen(true));
    EXPECT_EQ(r.file.loadParameters(true), 0);
    EXPECT_FALSE(r.file.saveParameters(true));
    EXPECT_EQ(r.questions.size(), 3);
    EXPECT_TRUE(r.boxes.isEmpty());
    EXPECT_EQ(r.file.Filename(), before);
    EXPECT_TRUE(QDir(r.dir.path()).entryList(QDir::Files).isEmpty());
}

TEST(CParameterFile, BeforeAnyChoiceTheSettingsFileIsReadButNeverWritten)
{
    Rig r;
    Rig::write(r.settings.resolvedPath(), "[Options]\nKelvo=1\n");
    // Until a file is chosen, the name is that of the settings file. Loading from it fails on the
    // type; saving without a dialog is refused, since it would put register sections into the
    // program's own settings.
    EXPECT_EQ(r.file.Filename(), r.settings.Filename());
    EXPECT_EQ(r.file.loadParameters(false), 0);
    ASSERT_EQ(r.boxes.size(), 1);
    EXPECT_EQ(r.boxes[0].text, QStringLiteral("wrong file type"));
    EXPECT_FALSE(r.file.saveParameters(false));
    EXPECT_EQ(Rig::read(r.settings.resolvedPath()), QByteArray("[Options]\nKelvo=1\n"));
}

TEST(CParameterFile, AFailedSaveIsReportedAndLeavesNoFile)
{
    Rig r;
    // The folder the file would go in is a file.
    Rig::write(r.path("folder"), "x");
    // A path that runs through a plain file can't be created, which makes the write fail without
    // depending on access rights. The blocking file must come through unchanged.
    r.answer = r.path("folder") + QStringLiteral("/reader.cfg");
    EXPECT_FALSE(r.file.saveParameters(true));
    ASSERT_EQ(r.boxes.size(), 1);
    EXPECT_TRUE(r.boxes[0].text.startsWith(QStringLiteral("could not write ")))
        << r.boxes[0].text.toStdString();
    EXPECT_EQ(r.boxes[0].title, QStringLiteral("error"));
    EXPECT_EQ(Rig::read(r.path("folder")), QByteArray("x"));

    // Without a model there is nothing to write.
    Rig n;
    // With no model set, the save returns false and doesn't leave behind a file with just a
    // header.
    n.file.parameterClass = nullptr;
    n.answer = n.path("none.cfg");
    EXPECT_FALSE(n.file.saveParameters(true));
    EXPECT_FALSE(QFile::exists(n.path("none.cfg")));
}

TEST(CParameterFile, HeaderNumbersAndGeneratorVersion)
{
    // Header numbers are hex without leading zeros, so 0x0F becomes 0xF, unlike the two-digit
    // register values in the body. A negative number appears as its 32-bit pattern.
    EXPECT_EQ(CParameterFile::hexValue(0x4142), QStringLiteral("0x4142"));
    EXPECT_EQ(CParameterFile::hexValue(0x0F), QStringLiteral("0xF"));
    EXPECT_EQ(CParameterFile::hexValue(0), QStringLiteral("0x0"));
    EXPECT_EQ(CParameterFile::hexValue(-1), QStringLiteral("0xFFFFFFFF"));
    EXPECT_EQ(CParameterFile::generatorVersionOf(QStringLiteral("1.80.3.16")),
              QStringLiteral("1.80.16"));
    EXPECT_EQ(CParameterFile::generatorVersionOf(QStringLiteral("2.1")), QStringLiteral("2.1.0"));
}

TEST(CParameterFile, DeviceFileFormsWorkOnTheirOwn)
{
    Rig r;
    r.zub.bufToKonfigurationsRegister(QByteArray(117, char(0x42)));
    const QString path = r.path("body.ini");
    // The register image can be written and read without the parameter file object and its type
    // check. An empty path does nothing: the load reports 0 registers and the save returns false.
    EXPECT_TRUE(r.zub.saveToDisk(path, true));
    Rig back;
    back.identity.firmwareVersion = 0x106;
    EXPECT_EQ(back.zub.loadFromDisk(path), 117);
    EXPECT_EQ(back.zub.image(), QByteArray(117, char(0x42)));
    EXPECT_EQ(back.zub.loadFromDisk(QString()), 0);
    EXPECT_FALSE(back.zub.saveToDisk(QString(), true));
}

} // namespace
