/*
 * The tests drive an access object through login answers and toggles of the advanced area, and
 * check the static functions that turn a user name, password and digest into a level, and a level
 * into enabled controls. The object remembers its level and whether the area is open, so the order
 * of calls matters: loginWanted is asked before a toggle, loginFinished delivers the answer, and
 * toggle then opens or closes the area.
 */
#include "ZubAccess.h"

#include <gtest/gtest.h>

namespace {
// Made from "Secret", while the accepted cases type "secret", "SeCrEt" and "SECRET": they match
// because case is ignored when the digest is built.
const QString Digest = ZubAccess::digestOf(QStringLiteral("Secret"));
}

TEST(ZubAccess, LevelDecisions)
{
    struct Case
    {
        bool ok;
        const char *user;
        const char *password;
        QString digest;
        int level;
    };
    // An empty digest gives level 0 even with an empty password, so a missing digest is not a
    // blank password that lets anyone in. The last row shows that upper-case hex and trailing
    // spaces in the digest still match.
    for (const Case &c :
         {Case{true, "kerst", "secret", Digest, 5}, Case{true, "KERST", "SeCrEt", Digest, 5},
          Case{true, "mirsek", "secret", Digest, 7}, Case{true, "Mirsek", "SECRET", Digest, 7},
          Case{true, "someone", "secret", Digest, 0}, Case{true, "kerst", "wrong", Digest, 0},
          Case{false, "mirsek", "secret", Digest, 0}, Case{true, "mirsek", "secret", QString(), 0},
          Case{true, "mirsek", "", QString(), 0},
          Case{true, "mirsek", "secret", Digest.toUpper() + "  ", 7}}) {
        EXPECT_EQ(ZubAccess::levelOf(c.ok, c.user, c.password, c.digest), c.level)
            << c.ok << " " << c.user << " " << c.password;
    }
    EXPECT_EQ(Digest.size(), 64);
    EXPECT_NE(Digest, QStringLiteral("secret"));
}

TEST(ZubAccess, SwitchOnlyOpensThePromptAtLevelSeven)
{
    EXPECT_TRUE(ZubAccess::hasDeveloperSwitch("tavro -mirsekvoto"));
    EXPECT_TRUE(ZubAccess::hasDeveloperSwitch("tavro -mirsekvotoX -x"));
    EXPECT_FALSE(ZubAccess::hasDeveloperSwitch("tavro -MIRSEKVOTO"));
    EXPECT_FALSE(ZubAccess::hasDeveloperSwitch("tavro"));

    // The switch grants nothing without the password.
    ZubAccess a(true);
    EXPECT_EQ(a.level(), 0);
    EXPECT_TRUE(a.loginWanted(false));
    EXPECT_EQ(a.presetUserName(), "mirsek");
    a.loginFinished(false, {}, {}, Digest);
    a.toggle();
    EXPECT_EQ(a.level(), 0);
    EXPECT_FALSE(ZubAccess::enablingOf(a.level()).powerTabShown);
    // The toggle after the cancelled login opened the area at level 0, so this one closes it.
    // Without it the next loginWanted would concern closing, which does not ask.
    a.toggle();
    EXPECT_TRUE(a.loginWanted(false)) << "asked again until level 7";
    a.loginFinished(true, "mirsek", "secret", Digest);
    a.toggle();
    EXPECT_EQ(a.level(), 7);
    a.toggle();
    EXPECT_FALSE(a.loginWanted(false)) << "reopening without Ctrl keeps the level";
    EXPECT_TRUE(a.loginWanted(true));
    a.loginFinished(false, {}, {}, Digest);
    EXPECT_EQ(a.level(), 0) << "a cancelled login ends the level";

    ZubAccess b;
    EXPECT_FALSE(b.loginWanted(false));
    EXPECT_TRUE(b.loginWanted(true));
    EXPECT_EQ(b.presetUserName(), "");
}

TEST(ZubAccess, AdvancedAreaAndEnablingByLevel)
{
    ZubAccess a;
    EXPECT_EQ(a.buttonCaption(), "&Advanced >>");
    a.toggle();
    EXPECT_TRUE(a.expanded());
    EXPECT_EQ(a.buttonCaption(), "<< normal");
    EXPECT_FALSE(a.loginWanted(true)) << "closing never asks";
    a.toggle();
    // The comparison is exact: after closing, the caption has a small "a", unlike the initial
    // "&Advanced >>".
    EXPECT_EQ(a.buttonCaption(), "&advanced >>");

    struct Row
    {
        int level;
        bool leds, channelSelect, numbers, regulation, powerTab, regulationFrame;
    };
    // Level 5 has the regulation frame but may not change the regulation, so the two flags must
    // stay separate.
    for (const Row r : {Row{0, false, false, false, false, false, false},
                        Row{5, true, true, false, false, false, true},
                        Row{7, true, true, true, true, true, true}}) {
        const auto e = ZubAccess::enablingOf(r.level);
        EXPECT_EQ(e.canChangeLeds(), r.leds) << r.level;
        EXPECT_EQ(e.canChangeChannelSelect(), r.channelSelect) << r.level;
        EXPECT_EQ(e.canChangeSynthNumbers(), r.numbers) << r.level;
        EXPECT_EQ(e.canChangeRegulation(), r.regulation) << r.level;
        EXPECT_EQ(e.powerTabShown, r.powerTab) << r.level;
        EXPECT_EQ(e.regulationFrame, r.regulationFrame) << r.level;
    }
}
