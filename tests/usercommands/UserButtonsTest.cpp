/*
 * Checks the user buttons from stored caption to sent frame, and the command history.
 * UserCommandSender turns a caption and a command into calls on its host, directly or through the
 * UserScheduler, and the Host below logs both in one list. UserButtons and UserCommandHistory are
 * tested on their own against an ini file in a temporary folder.
 */
#include "UserButtons.h"
#include "CIniFile.h"
#include "UserCommandHistory.h"
#include "UserCommandSender.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

namespace {

// It only remembers being started or stopped and does not fire, so the log holds just what is sent
// at the click itself.
struct Timer : UserScheduleTimer
{
    bool active = false;
    void setInterval(int) override {}
    void start() override { active = true; }
    void stop() override { active = false; }
    bool isActive() const override { return active; }
};

// One object serves the scheduler and the sender, so their calls appear in the order they were
// made.
struct Host : UserScheduleHost, UserCommandSenderHost
{
    bool bus = true;
    QStringList log;
    bool busMode() const override { return bus; }
    void sendTransmitBuffer(const QByteArray &f) override
    {
        log << QString::fromLatin1(f.toHex().toUpper());
    }
    void sendAsciiFrame(const QString &t) override { log << "frame " + t; }
    quint8 txDst() const override { return 0x3F; }
    quint8 txSrc() const override { return 0x11; }
    int destinationMenuHighestIndex() const override { return 1; }
    quint8 destinationMenuAddress(int i) const override { return quint8(0x20 + i); }
    void startReplyClock() override {}
    void clearAck() override { log << "ack"; }
    void sendAsciiCommand(const QString &t) override { log << "command " + t; }
    void startUhr() override { log << "uhr"; }
};

TEST(UserCommandSender, CaptionLetterPicksTheMode)
{
    Host host;
    Timer timer;
    UserScheduler scheduler(host, timer);
    UserCommandSender sender(host, scheduler);
    // An empty command sends nothing and does not even clear the acknowledgement.
    sender.buttonClicked("Version", "");
    EXPECT_TRUE(host.log.isEmpty());
    sender.buttonClicked("Xplain", "FD3F1102");
    // "02" gets the header FD, destination 3F and source 11, giving FD3F1102. Under "ywalk" the
    // destination is 20, the menu's entry 0. "Xplain" sent its full frame unchanged.
    sender.buttonClicked("xhead", "02");
    sender.buttonClicked("ywalk", "02");
    EXPECT_EQ(host.log, (QStringList{"ack", "FD3F1102", "uhr", "FD3F1102", "ack", "uhr",
                                     "FD2011"
                                     "02",
                                     "ack", "uhr"}));
    EXPECT_FALSE(timer.active);

    host.bus = false;
    host.log.clear();
    sender.buttonClicked("xlist", "V,0,500");
    // The plain caption splits the text at the commas: V goes out at once and the timer is
    // started, where "xlist" passed the text on whole.
    sender.buttonClicked("plain", "V,0,500");
    EXPECT_EQ(host.log, (QStringList{"command V,0,500", "uhr", "frame V", "uhr"}));
    EXPECT_TRUE(timer.active);
    EXPECT_EQ(UserCommandSender::exampleFrame(0x3F, 0x11, 0x0D), QStringLiteral("FD3F110D"));
}

TEST(UserButtons, SectionsToolTipsAndPaging)
{
    QTemporaryDir dir;
    CIniFile ini(dir.filePath("t.ini"));
    ini.WriteString("kelvoButtons", "3Caption", "Version");
    ini.WriteString("kelvoButtons", "3Command", "FD3F1102");
    ini.WriteString("Buttons", "3Caption", "ascii");
    UserButtons buttons(16, 5);
    buttons.loadUserButtons(ini, true);
    EXPECT_EQ(buttons.button(3).caption, QStringLiteral("Version"));
    EXPECT_EQ(buttons.button(3).toolTip, QStringLiteral("3 - FD3F1102"));
    buttons.loadUserButtons(ini, false);
    EXPECT_EQ(buttons.button(3).caption, QStringLiteral("ascii"));
    // One character over the limit: the tool tip is cut to 60 and dots, while the command saved
    // below keeps all 61.
    buttons.setButton(4, "x", QString(61, 'A'));
    EXPECT_EQ(buttons.button(4).toolTip, "4 - " + QString(60, 'A') + "...");
    buttons.saveShortcutButton(ini, false, 4);
    EXPECT_EQ(ini.GetString("Buttons", "4Command", ""), QString(61, 'A'));

    EXPECT_EQ(buttons.visibleButtons(), (QList<int>{0, 1, 2, 3, 4}));
    // 16 buttons in pages of 5 start at 0, 5, 10 and 15, so going back from 0 wraps to 15, a page
    // with one button; going on from there wraps to 0.
    buttons.previousButtons();
    EXPECT_EQ(buttons.firstUserButton(), 15);
    EXPECT_EQ(buttons.visibleButtons(), QList<int>{15});
    buttons.moreButtons();
    EXPECT_EQ(buttons.firstUserButton(), 0);
    EXPECT_TRUE(buttons.pagingShown(true));
    EXPECT_FALSE(UserButtons(0, 0).pagingShown(true));
}

TEST(UserCommandHistory, HoldsOneHundredOneAndSavesTen)
{
    QTemporaryDir dir;
    CIniFile ini(dir.filePath("t.ini"));
    ini.WriteString("UserCommands", "1", "A");
    ini.WriteString("UserCommands", "3", "C");
    // The gap at key 2 does not end the loading, but key 12 lies outside the ten and is neither
    // loaded nor overwritten by the save.
    ini.WriteString("UserCommands", "12", "keep");
    UserCommandHistory history;
    history.load(ini);
    EXPECT_EQ(history.entries(), (QStringList{"A", "C"}));
    // New entries go to the front. Of the 152 made in all, the newest 101 stay, 149 down to 49,
    // and keys 1 to 10 receive 149 to 140.
    for (int i = 0; i < 150; ++i)
        history.add(QString::number(i));
    EXPECT_EQ(history.entries().size(), 101);
    EXPECT_EQ(history.entries().first(), QStringLiteral("149"));
    history.save(ini);
    EXPECT_EQ(ini.GetString("UserCommands", "1", ""), QStringLiteral("149"));
    EXPECT_EQ(ini.GetString("UserCommands", "10", ""), QStringLiteral("140"));
    EXPECT_EQ(ini.GetString("UserCommands", "12", ""), QStringLiteral("keep"));
}

} // namespace
