// The bus settings dialog's logic: what it shows for the bus control's
// values, which addresses Ok takes, and what Ok stores and reopens.

#include "ConnectionFixture.h"

#include "KelvoSettingsChoice.h"

#include <gtest/gtest.h>

using namespace conntest;

namespace {

// Section of the ini file in which the dialog stores its values.
const QString kKelvo = QStringLiteral("Kelvo");

// The selected index counts from 0 in the list of rates, with -1 for no selection. 230400 is the
// sixth rate, so it gives 5 with the high rates and -1 without them. The settings text must match
// in full: "9600" without parity and bits, or with a comma in front, selects nothing.
TEST(KelvoSettingsChoiceTest, OpensWithTheBusControlsAddressAndRate)
{
    struct Case
    {
        QString settings;
        bool highBaudrates;
        int selected;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("9600,n,8,1"), false, 0},    {QStringLiteral("115200,n,8,1"), false, 4},
        {QStringLiteral("230400,n,8,1"), false, -1}, {QStringLiteral("230400,n,8,1"), true, 5},
        {QStringLiteral("9600"), false, -1},         {QStringLiteral(",9600,n,8,1"), false, -1},
    };
    for (const Case &c : cases) {
        ConnectionRig rig;
        // Addresses are set as numbers and shown as two hex digits, so 0x3F appears as "3F".
        rig.conn().dc().setTxDST(0x3F);
        rig.conn().dc().setTxSRC(0x11);
        rig.conn().dc().setSettings(c.settings);
        KelvoSettingsChoice choice(rig.conn(), rig.ini, c.highBaudrates);
        choice.load();
        EXPECT_EQ(choice.addressText(), QStringLiteral("3F"));
        EXPECT_EQ(choice.sourceText(), QStringLiteral("11"));
        EXPECT_EQ(choice.baudRates().size(), c.highBaudrates ? 6 : 5);
        EXPECT_EQ(choice.selectedBaudRate(), c.selected) << c.settings.toStdString();
    }
}

TEST(KelvoSettingsChoiceTest, StandardAddressesSkipThirty)
{
    const QStringList list = KelvoSettingsChoice::standardAddresses();
    // From 21 to 3F are 31 values; leaving out 30 makes 30.
    ASSERT_EQ(list.size(), 30);
    EXPECT_EQ(list.first(), QStringLiteral("21"));
    EXPECT_EQ(list.last(), QStringLiteral("3F"));
    EXPECT_FALSE(list.contains(QStringLiteral("30")));
}

TEST(KelvoSettingsChoiceTest, OkTakesTwoDigitsWhoseLowDigitIsNotZero)
{
    // The high digit is not limited to the standard list, so "F1" and "FF" pass. "30", "40" and
    // "F0" fail on their low digit, "3" and the empty text on their length.
    const std::vector<std::pair<QString, bool>> cases = {
        {QStringLiteral("3"), false}, {QStringLiteral("30"), false}, {QStringLiteral("31"), true},
        {QStringLiteral("FF"), true}, {QStringLiteral("F0"), false}, {QStringLiteral("40"), false},
        {QStringLiteral(""), false},  {QStringLiteral("F1"), true},
    };
    for (const auto &[text, ok] : cases)
        EXPECT_EQ(KelvoSettingsChoice::addressAcceptable(text), ok) << text.toStdString();
}

TEST(KelvoSettingsChoiceTest, OkStoresTheAddressAndOnlyASelectedRate)
{
    ConnectionRig rig;
    // This rate is not in the list without the high rates, so load() leaves nothing selected and
    // accept() has no rate to store.
    rig.conn().dc().setSettings(QStringLiteral("230400,n,8,1"));
    KelvoSettingsChoice choice(rig.conn(), rig.ini, false);
    choice.load();
    choice.setAddressText(QStringLiteral("2A"));
    ASSERT_TRUE(choice.accept());
    EXPECT_EQ(rig.ini.GetNumber(kKelvo, QStringLiteral("dst"), 0), 0x2A);
    // The fallback "none" comes back, which shows that the key was not written at all.
    EXPECT_EQ(rig.ini.GetString(kKelvo, QStringLiteral("settings"), QStringLiteral("none")),
              QStringLiteral("none"));
    // The bus settings were loaded into the control.
    EXPECT_EQ(rig.conn().dc().txDST(), 0x2A);
    // accept() loads the control again from the ini file. With no rate stored there, the default
    // 9600 replaces the 230400 the control had before.
    EXPECT_EQ(rig.conn().dc().settings(), QStringLiteral("9600,n,8,1"));

    choice.selectBaudRate(1);
    ASSERT_TRUE(choice.accept());
    EXPECT_EQ(rig.ini.GetString(kKelvo, QStringLiteral("settings"), QString()),
              QStringLiteral("19200,n,8,1"));
    EXPECT_EQ(rig.conn().dc().settings(), QStringLiteral("19200,n,8,1"));
    // The second control takes the stored rate as well, so both run at the same speed.
    EXPECT_EQ(rig.conn().KelvoAux().settings(), QStringLiteral("19200,n,8,1"));

    choice.setAddressText(QStringLiteral("40"));
    EXPECT_FALSE(choice.accept());
    // A refused address stores nothing; the 2A from the accepted call remains.
    EXPECT_EQ(rig.ini.GetNumber(kKelvo, QStringLiteral("dst"), 0), 0x2A);
}

// Ok reopens the port so that new settings take effect, which shows here as a portShown signal.
// For TCP and UDP no such signal may come and the open connection must stay open.
TEST(KelvoSettingsChoiceTest, OkReopensAllButTcpAndUdp)
{
    struct Case
    {
        ConnectionType type;
        bool reopened;
    };
    for (const Case c : {Case{ConnectionTcp, false}, Case{ConnectionUdp, false},
                         Case{ConnectionLoopback, true}}) {
        ConnectionRig rig;
        rig.state().connectionType = c.type;
        rig.state().connectionOpen = true;
        int shown = 0;
        QObject::connect(&rig.conn(), &MainConnection::portShown, [&] { ++shown; });
        KelvoSettingsChoice choice(rig.conn(), rig.ini, false);
        choice.load();
        ASSERT_TRUE(choice.accept());
        EXPECT_EQ(shown > 0, c.reopened) << int(c.type);
        // For TCP and UDP the right side is simply true, so the connection must still be open. For
        // loopback the state must agree with what PortOpen() reports after the reopening.
        EXPECT_EQ(rig.state().connectionOpen, !c.reopened || rig.conn().PortOpen());
    }
}

} // namespace
