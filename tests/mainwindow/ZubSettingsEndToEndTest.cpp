// The UHF reader configuration window's commands against a simulated UHF
// reader: GET fills the controls, a changed control is SET byte-exactly, the
// factory reset asks first, and the parameter files go round.

#include "CParameterFile.h"
#include "ProgramRig.h"
#include "RecordEntry.h"
#include "TestSupport.h"
#include "UhfSimReader.h"
#include "ZubSettingsCommands.h"
#include "modZub.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

using namespace kelvosim;

// The rig's wait compares this with the device type the program reports, so a test begins with the
// simulated reader already identified.
constexpr quint16 kUhfReader = 0x2063;

// Each byte depends only on its position, so a shorter image is a prefix of a longer one, and
// calling this again gives the value to compare with. Values wrap at 256: byte 70 is 48 + 210 =
// 258, stored as 2. The length must be at least 36, because byte 35 is assigned below.
QByteArray image(int length)
{
    QByteArray out;
    for (int i = 0; i < length; ++i)
        out.append(char(quint8(0x30 + i * 3)));
    out[15] = char(0x80); // read mode
    out[33] = char(12);   // Gen2 as older readers report it
    out[35] = char(0x00);
    return out;
}

DeviceConfig uhfReader(qint32 firmware)
{
    DeviceConfig d = uhfSimReader(kUhfReader, firmware, image(117));
    d.readerTest = true;
    return d;
}

class CountingReaderTest : public ZubReaderTest
{
public:
    int starts = 0;
    void start() override { ++starts; }
};

// Runs the commands on the program's own objects but replaces what would ask the user. The
// callbacks capture this, so a Rig must stay where it was built. Members are destroyed in reverse
// order, so commands goes before the reader test, model and program it was given.
struct Rig
{
    explicit Rig(qint32 firmware, bool withholdAck = false)
        : p(withAck(uhfReader(firmware), withholdAck), LinkKind::TcpServer, QString(),
            QStringLiteral("zubsettings"))
    {
        EXPECT_TRUE(p.started);
        p.start();
        // EXPECT rather than ASSERT, since a fatal assertion cannot return from a constructor;
        // after a timeout the test body still runs.
        EXPECT_TRUE(
            p.waitFor([&] { return p.app->readerState.identity.deviceType == kUhfReader; }));
        modZub::initZubParameterFile(p.app->parameterFile);
        ZubSettingsCommands::Services s;
        // Records each box as "title | text" and reads answer at the moment of the call, so a test
        // can change its reply between two commands.
        s.presenter = [this](const QString &text, const QString &title, int) {
            boxes << title + QStringLiteral(" | ") + text;
            return answer;
        };
        s.readerTest = &readerTest;
        // An empty optional means the input was cancelled; an empty string is a description left
        // blank, and saving goes on.
        s.inputText = [this](const QString &, const QString &) { return description; };
        commands = std::make_unique<ZubSettingsCommands>(
            p.app->uhfConfiguration, model, p.app->readerCommands, p.app->commandSender,
            p.app->parameterFile, s);
    }
    // Static because it runs in the initializer list, before p exists.
    static DeviceConfig withAck(DeviceConfig d, bool withhold)
    {
        d.withholdConfigAck = withhold;
        return d;
    }
    CZub &zub() { return p.app->uhfConfiguration.zub(); }
    SimDevice &device() { return *p.sim->device(0); }
    // Searches everything the simulator has received since the start, at any position in a frame.
    // A negative check therefore holds only while no earlier step has sent the same bytes.
    bool heard(const QByteArray &data)
    {
        for (const RecordEntry &e : p.sim->recorder().frames(RecordEntry::Direction::Received))
            if (e.frame.contains(data))
                return true;
        return false;
    }
    // Works only while the reader still holds the generated image; after a SET the wait would time
    // out. A failed ASSERT leaves this helper, not the calling test.
    void get()
    {
        commands->get();
        ASSERT_TRUE(p.waitFor([&] { return zub().image() == image(zub().length()); }));
        commands->showRegister();
    }

    ProgramRig p;
    ZubSettingsModel model;
    CountingReaderTest readerTest;
    std::unique_ptr<ZubSettingsCommands> commands;
    QStringList boxes;
    int answer = MsgBox::Yes;
    std::optional<QString> description = QStringLiteral("line 3");
};

TEST(ZubSettingsEndToEnd, GetShowsAndAChangedValueIsSetByteExactly)
{
    Rig r(0x118);
    r.get();
    EXPECT_EQ(r.model.controls().tag, 1) << "tag type 12 shows as GEN 2";
    EXPECT_EQ(r.model.controls().modeEntries[size_t(r.model.controls().mode)].first, "read");

    r.model.editText(ZubTextBox::TagTimeout, QStringLiteral("42"));
    EXPECT_TRUE(r.model.modified());
    // Cleared first, so that the wait below can end only on an acknowledgement that arrives after
    // this point.
    r.p.app->readerState.flags.configAcknowledged = false;
    ASSERT_TRUE(r.commands->set());
    ASSERT_TRUE(r.p.waitFor([&] { return r.p.app->readerState.flags.configAcknowledged; }));
    // What the window gathers goes out as it is.
    CZub gathered = r.zub();
    r.model.gather(gathered);
    const QByteArray expected = gathered.image();
    // Byte 25 started as 48 + 75 = 123, so 42 can only come from the edit.
    EXPECT_EQ(quint8(expected[25]), 42);
    EXPECT_EQ(quint8(expected[33]), 16) << "written as 16";
    EXPECT_EQ(r.device().uhfImage().toHex(), expected.toHex());
    EXPECT_TRUE(r.heard(QByteArray("\x02\x38", 2) + expected));
    EXPECT_TRUE(r.model.modified()) << "SET keeps the mark";

    // The factory reset asks first: No sends nothing, Yes sends 02 3E.
    r.answer = MsgBox::No;
    EXPECT_FALSE(r.commands->reset());
    EXPECT_FALSE(r.heard(QByteArray("\x02\x3E", 2)));
    r.answer = MsgBox::Yes;
    EXPECT_TRUE(r.commands->reset());
    // The SET changed bytes 25 and 33 on the device, so equality with the generated image shows
    // that the reset took effect.
    ASSERT_TRUE(r.p.waitFor([&] { return r.device().uhfImage() == image(117); }));
    EXPECT_TRUE(r.heard(QByteArray("\x02\x3E", 2)));
}

TEST(ZubSettingsEndToEnd, ParameterFilesGoRoundAndForeignFilesAreRefused)
{
    Rig r(0x113);
    r.get();
    const QString dir = testsupport::freshDir(QStringLiteral("zubfiles"));
    const QString path = QDir(dir).filePath(QStringLiteral("uhf.cfg"));
    // Save and load both get this path, so the file written is the one read back.
    r.p.app->parameterFile.services().fileDialog = [&](const CParameterFile::FileQuestion &) {
        return path;
    };

    // Cancel at the description: nothing written.
    r.description.reset();
    EXPECT_FALSE(r.commands->save());
    EXPECT_EQ(r.boxes.takeLast(), " | operation aborted");
    EXPECT_FALSE(QFile::exists(path));

    r.description = QString();
    r.model.editText(ZubTextBox::ShutOffTemp, QStringLiteral("77"));
    ASSERT_TRUE(r.commands->save());
    EXPECT_EQ(r.boxes.takeLast(), " | configuration saved in " + path);
    const QByteArray saved = r.zub().image();
    EXPECT_EQ(quint8(saved[17]), 77);

    // Change the image, then load the file back: confirmed, shown, marked.
    r.zub().setAbschaltTemperatur(5);
    // Puts 5 into the controls as well, so the 77 checked below must come from the file.
    r.commands->showRegister();
    EXPECT_EQ(r.commands->load(), CZub::LongLength);
    EXPECT_TRUE(r.boxes.at(0).startsWith(
        "Tavro : confirm load configuration | There is no description for this file."));
    EXPECT_TRUE(r.boxes.at(1).startsWith(
        "Tavro : loading configuration successful | 117 values have been loaded."));
    EXPECT_EQ(r.zub().image(), saved);
    EXPECT_EQ(r.model.controls().shutOffTemp, "77");
    EXPECT_TRUE(r.model.modified());
    r.boxes.clear();

    // "No" in the confirmation loads nothing.
    r.zub().setAbschaltTemperatur(5);
    r.answer = MsgBox::No;
    EXPECT_EQ(r.commands->load(), -1);
    EXPECT_EQ(r.zub().AbschaltTemperatur(), 5);
    r.answer = MsgBox::Yes;
    r.boxes.clear();

    // Another device type, another firmware, another file type.
    const auto rewrite = [&](const QString &from, const QString &to) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QString text = QString::fromLatin1(f.readAll());
        f.close();
        ASSERT_TRUE(text.contains(from)) << from.toStdString();
        text.replace(from, to);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toLatin1());
    };
    rewrite("DeviceType=0x2063", "DeviceType=0x2046");
    EXPECT_EQ(r.commands->load(), -1);
    EXPECT_EQ(r.boxes.takeLast(), "Tavro : load configuration | wrong device type (2046)");
    // The right device type is restored first, so the load gets as far as the firmware check.
    rewrite("DeviceType=0x2046", "DeviceType=0x2063");
    rewrite("FirmwareVersion=0x113", "FirmwareVersion=0x112");
    EXPECT_EQ(r.commands->load(), -1);
    EXPECT_EQ(r.boxes.takeLast(), "Tavro : load configuration | wrong firmware version (112)");
    rewrite("FileType=0x4142", "FileType=0x4143");
    EXPECT_EQ(r.commands->load(), -1);
    EXPECT_EQ(r.zub().AbschaltTemperatur(), 5);
}

} // namespace
