// Sound events (file lookup, the switch, muting, the icon, the dialog's
// list and Save) and the status line (bold for 2 s, sound, monitor, boxes).

#include "CIniFile.h"
#include "CSender.h"
#include "SoundConfigModel.h"
#include "TavroViews.h"

#include "TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

class RecordingPlayer : public SoundPlayer
{
public:
    void playWaveFile(const QString &path) override { played << path; }
    QStringList played;
};

// The rig creates no wave files, so these tests rest on paths alone. iniPath stands before ini,
// which is built from it.
struct SoundRig
{
    SoundRig()
    {
        // Removes what an earlier test may have left, so that only the values given to set()
        // count.
        QFile::remove(iniPath);
        v.sounds.setPlayer(&player);
    }
    void set(int event, const QString &value)
    {
        // The event's number is the key. A new value counts at the next lookup, as the table test
        // shows by rewriting key 6 each round.
        ini.WriteString(QStringLiteral("sound"), QString::number(event), value);
    }

    QString iniPath = testsupport::scratchDir() + QStringLiteral("/sound.ini");
    CIniFile ini{iniPath};
    CSender broadcaster;
    TavroViews v{ini, broadcaster, QStringLiteral("/opt/tavro")};
    RecordingPlayer player;
};

TEST(SoundEvents, FileLookupTable)
{
    SoundRig r;
    const std::pair<const char *, const char *> cases[] = {
        {"ding", "/opt/tavro/ding.wav"},                  // bare name, no extension
        {"sub\\ding", "/opt/tavro/sub/ding.wav"},         // relative with subfolder
        {"\\ding.wav", "/opt/tavro/ding.wav"},            // single leading "\": relative
        {"my.sounds\\ding", "/opt/tavro/my.sounds/ding"}, // a "." in the folder counts
        {"C:\\snd\\ding.wav", "C:/snd/ding.wav"},         // drive letter: as it stands
        {"\\\\srv\\ding.wav", "//srv/ding.wav"},          // UNC name: as it stands
        {"/usr/share/ding.wav", "/usr/share/ding.wav"},   // POSIX absolute
        {"x", ""},                                        // one character: none
        {"", ""},
    };
    for (const auto &[value, expected] : cases) {
        r.set(6, QString::fromLatin1(value));
        EXPECT_EQ(r.v.sounds.soundFileForEvent(QStringLiteral("6")), QString::fromLatin1(expected))
            << value;
    }
    // Event 64 has no entry at all and gives the same empty path as an empty value.
    EXPECT_EQ(r.v.sounds.soundFileForEvent(QStringLiteral("64")), "");
}

TEST(SoundEvents, PlaysOnlyWhileSoundIsOnAndMutingRestores)
{
    SoundRig r;
    r.set(6, QStringLiteral("ding"));
    r.set(64, QStringLiteral("tag"));
    r.v.sounds.playEventSound(6);
    // Sound is still off here, so the event has a file and yet nothing plays.
    EXPECT_TRUE(r.player.played.isEmpty());
    r.v.sounds.soundOn = true;
    r.v.sounds.playEventSound(6);
    r.v.sounds.playEventSound(64);
    r.v.sounds.playEventSound(7); // no file
    r.v.sounds.playEventSound(-1);
    EXPECT_EQ(r.player.played, (QStringList{"/opt/tavro/ding.wav", "/opt/tavro/tag.wav"}));

    // Both starting states are needed: unmuting has to bring back what was there, not simply
    // switch the sound on.
    for (bool before : {true, false}) {
        r.v.sounds.soundOn = before;
        r.v.sounds.suppressSounds(true);
        EXPECT_FALSE(r.v.sounds.soundOn);
        r.v.sounds.suppressSounds(false);
        EXPECT_EQ(r.v.sounds.soundOn, before);
    }
}

// A toggle makes the icon visible and it stays so when sound goes off again; initIcon with sound
// off is what hides it.
TEST(SoundEvents, IconFollowsTheToggle)
{
    SoundRig r;
    r.v.sounds.soundOn = false;
    r.v.sounds.initIcon();
    EXPECT_FALSE(r.v.sounds.iconVisible());
    r.v.sounds.toggleSound();
    EXPECT_TRUE(r.v.sounds.iconVisible());
    EXPECT_TRUE(r.v.sounds.iconShowsOn());
    r.v.sounds.toggleSound();
    EXPECT_TRUE(r.v.sounds.iconVisible());
    EXPECT_FALSE(r.v.sounds.iconShowsOn());
    // Off with the icon hidden stays hidden.
    r.v.sounds.initIcon();
    r.v.sounds.showSoundState();
    EXPECT_FALSE(r.v.sounds.iconVisible());
}

TEST(SoundConfig, ListIsSortedAndSaveWritesEveryKey)
{
    SoundRig r;
    r.set(6, QStringLiteral("ding"));
    r.v.sounds.soundOn = true;
    SoundConfigModel m(r.ini, r.v.sounds);
    m.load();
    ASSERT_EQ(m.lines().size(), 19);
    EXPECT_EQ(m.lines().first().text, "afi written succesfully  ");
    EXPECT_TRUE(m.useSounds);
    // Sorting by text moves the events, so the row is looked up by event number.
    int dataRow = -1;
    for (int i = 0; i < m.lines().size(); ++i)
        if (m.lines()[i].event == 6)
            dataRow = i;
    ASSERT_GE(dataRow, 0);
    // The text is padded to 25 characters before the file: 13 for data received and 12 blanks.
    EXPECT_EQ(m.lines()[dataRow].text, "data received            ding");
    EXPECT_EQ(m.fileOf(dataRow), "ding");

    // Play plays the value as it stands, whatever the switch.
    r.v.sounds.soundOn = false;
    m.play(dataRow);
    EXPECT_EQ(r.player.played, QStringList{"ding"});

    m.clear(dataRow);
    m.setFile(0, QStringLiteral("/snd/afi.wav"));
    m.useSounds = false;
    m.save();
    // An empty string rather than the default shows that the cleared key was written; key 0, which
    // the test never set, is written empty as well.
    EXPECT_EQ(r.ini.GetString("sound", "6", "missing"), "");
    EXPECT_EQ(r.ini.GetString("sound", "18", ""), "/snd/afi.wav");
    EXPECT_EQ(r.ini.GetString("sound", "0", "missing"), "");
    EXPECT_EQ(r.ini.GetNumber("Options", "Sound", 7), 0);
    EXPECT_FALSE(r.v.sounds.soundOn);
    m.useSounds = true;
    m.save();
    // On is stored as -1 and off as 0; the default 7 would show that the key is absent.
    EXPECT_EQ(r.ini.GetNumber("Options", "Sound", 7), -1);
    EXPECT_TRUE(r.v.sounds.soundOn);
}

class RecordingLabel : public StatusLineView
{
public:
    // The parameter hides the member of the same name, hence the this pointer.
    void setStatusText(const QString &text) override { this->text = text; }
    void setStatusHighlight(bool on) override { bold = on; }
    QString text;
    bool bold = false;
};

TEST(StatusLine, ShowsBoldPlaysAndAnnotates)
{
    SoundRig r;
    RecordingLabel label;
    QStringList boxes;
    bool scanning = false;
    // Starts from the services already in place, so the ones not set below stay as they are.
    StatusLine::Services s = r.v.statusLine.services();
    s.view = &label;
    s.showBox = [&](const QString &text, int icon) {
        boxes << QStringLiteral("%1 %2").arg(icon).arg(text);
    };
    s.detectionRunning = [&] { return scanning; };
    r.v.statusLine.setServices(s);
    r.set(14, QStringLiteral("err"));
    r.v.sounds.soundOn = true;
    r.v.monitorSettings.showStatusInMonitor = true;
    // FE leaves a finished line in the monitor, which the annotation needs to land on.
    r.v.monitor.monitorAppendBusByte(0xFE, false, false);

    r.v.statusLine.showError(QStringLiteral("crc error"), 14);
    EXPECT_EQ(label.text, "crc error");
    EXPECT_TRUE(label.bold);
    EXPECT_TRUE(r.v.statusLine.timer1().isActive());
    EXPECT_EQ(r.player.played, QStringList{"/opt/tavro/err.wav"});
    EXPECT_EQ(r.v.monitorBuffer.text(), "<FE> [crc error]\r\n");
    EXPECT_TRUE(boxes.isEmpty()); // boxes off

    // The timer's tick ends the bold style; the text stays.
    r.v.statusLine.timer1Tick();
    EXPECT_FALSE(label.bold);
    EXPECT_EQ(label.text, "crc error");

    r.v.statusSettings.showErrorBox = true;
    r.v.statusSettings.showSuccessBox = true;
    r.v.statusLine.showError(QStringLiteral("e1"), -1);
    scanning = true;
    r.v.statusLine.showError(QStringLiteral("e2"), -1);
    r.v.statusLine.showSuccess(QStringLiteral("s1"), -1);
    r.v.statusLine.suppressMessageBoxes(true);
    r.v.statusLine.showSuccess(QStringLiteral("s2"), -1);
    r.v.statusLine.suppressMessageBoxes(false);
    r.v.statusLine.showSuccess(QString(), -1); // an empty text never opens a box
    // e1 opens a box; e2 does not while a detection runs, though s1 does; s2 falls to the
    // suppression and the empty text opens none. The leading numbers are the icons, 2 for the
    // error and 1 for the success.
    EXPECT_EQ(boxes, (QStringList{"2 e1", "1 s1"}));
    // Ending the suppression brings the box settings back.
    EXPECT_TRUE(r.v.statusSettings.showErrorBox);
    // An empty text is shown without the bold style.
    EXPECT_FALSE(label.bold);
    EXPECT_EQ(label.text, "");
    EXPECT_EQ(r.player.played.size(), 1); // -1 plays nothing
}

} // namespace
