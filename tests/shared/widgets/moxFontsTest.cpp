// Fonts need a GUI application (the font database), so this part of mox's
// tests runs in the widget tests' binary.

#include "CIniFile.h"
#include "mox.h"

#include "TestSupport.h"

#include <QFont>
#include <QFontDatabase>

#include <gtest/gtest.h>

TEST(mox, FontsInTheSettingsFile)
{
    const QString dir = testsupport::freshDir(QStringLiteral("moxFonts"));
    CIniFile ini(dir + QStringLiteral("/fonts.ini"));

    const QString family = QFontDatabase::families().value(0, QStringLiteral("Sans"));
    QFont font(family);
    font.setPointSizeF(10.5);
    font.setBold(true);
    mox::saveFont(ini, font, QStringLiteral("MonitorFont"));
    EXPECT_EQ(ini.GetString("MonitorFont", "name", ""), family);
    EXPECT_EQ(ini.GetNumber("MonitorFont", "size", 0), 10);
    EXPECT_EQ(ini.GetNumber("MonitorFont", "bold", -5), 1);
    EXPECT_EQ(ini.GetNumber("MonitorFont", "italic", -5), 0);
    font.setPointSizeF(8.25);
    mox::saveFont(ini, font, QStringLiteral("DataFont"));
    EXPECT_EQ(ini.GetNumber("DataFont", "size", 0), 8);

    QFont loaded(family);
    loaded.setPointSize(20);
    mox::loadFont(ini, loaded, QStringLiteral("MonitorFont"));
    EXPECT_EQ(loaded.family(), family);
    EXPECT_EQ(loaded.pointSize(), 10);
    EXPECT_TRUE(loaded.bold());
    EXPECT_FALSE(loaded.italic());

    // A missing section keeps name and size but switches bold and italic off.
    QFont kept(family, 12);
    kept.setBold(true);
    kept.setItalic(true);
    mox::loadFont(ini, kept, QStringLiteral("BigCounterFont"));
    EXPECT_EQ(kept.family(), family);
    EXPECT_EQ(kept.pointSize(), 12);
    EXPECT_FALSE(kept.bold());
    EXPECT_FALSE(kept.italic());

    // Unknown names and refused sizes leave those attributes alone; any
    // value other than 0 reads as true.
    ini.WriteString("DiagnosticsFont", "name", "No Such Font 4711");
    ini.WriteNumber("DiagnosticsFont", "size", -3);
    ini.WriteNumber("DiagnosticsFont", "italic", -1);
    QFont other(family, 9);
    mox::loadFont(ini, other, QStringLiteral("DiagnosticsFont"));
    EXPECT_EQ(other.family(), family);
    EXPECT_EQ(other.pointSize(), 9);
    EXPECT_TRUE(other.italic());
}
