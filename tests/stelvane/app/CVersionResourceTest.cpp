/*
 * Checks how a program's version and product name are read from its own file and turned into
 * display text. Small files are written to the scratch folder, with or without a version stamp,
 * and CVersionResource, the free functions and the about box are run on them. One test reads the
 * real Stelvane program instead.
 */
#include "CVersionResource.h"
#include "CAboutDlg.h"
#include "FileVersion.h"
#include "TestSupport.h"

#include <QFile>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// The stamp sits between other bytes, so a reader has to find it inside the file. The QFile closes
// on return, which flushes the bytes before the caller reads the path.
QString stampedFile(const char *name, const char *version)
{
    const QString path = testsupport::scratchDir() + QLatin1Char('/') + QLatin1String(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("program bytes " + fileversion::versionStamp(QString::fromLatin1(version)) + " more");
    return path;
}

} // namespace

TEST(VersionText, Formats)
{
    struct Case
    {
        int major, minor, revision;
        bool debug;
        const char *text;
    };
    // Revisions 0 and 1 add no suffix and leave a leading blank; from the revisions 2 and 5 here
    // comes a "(Rev n)" and no leading blank.
    const Case cases[] = {
        {1, 37, 1, false, " v1.37"},          {1, 37, 0, false, " v1.37"},
        {2, 3, 5, false, "v2.3  (Rev 5)"},    {1, 2, 0, true, " v1.2-dbg"},
        {1, 2, 2, true, "v1.2-dbg  (Rev 2)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CVersionResource::formatVersionText(c.major, c.minor, c.revision, c.debug),
                  QLatin1String(c.text));
}

TEST(VersionText, ReadFromTheProgramFile)
{
    const QString path = stampedFile("stelvane_1_37", "1.37.0.1");
    const CVersionResource info(path);
    EXPECT_TRUE(info.hasBlock());
    EXPECT_EQ(info.m_nTranslation, CVersionResource::DefaultTranslation);
    EXPECT_EQ(info.m_strProductName, QStringLiteral("Kelvo Stelvane"));
    EXPECT_EQ(info.m_strVersion, QStringLiteral(" v1.37"));
    // Two blanks join name and version; the third is the version's own leading one.
    EXPECT_EQ(GetProgramVersionText(path), QStringLiteral("Kelvo Stelvane   v1.37"));
    EXPECT_EQ(GetProgramProductName(path), QStringLiteral("Kelvo Stelvane"));

    // Another translation finds no product name, yet the version numbers still come through.
    const CVersionResource other(path, 0x04070000);
    EXPECT_TRUE(other.m_strProductName.isEmpty());
    EXPECT_EQ(other.m_strVersion, QStringLiteral(" v1.37"));

    const QString plain = testsupport::scratchDir() + QStringLiteral("/plain");
    QFile f(plain);
    f.open(QIODevice::WriteOnly);
    f.write("no stamp");
    // The file object stays in scope, so it must be closed here for the bytes to reach the disk.
    f.close();
    const CVersionResource none(plain);
    EXPECT_FALSE(none.hasBlock());
    EXPECT_TRUE(none.m_strVersion.isEmpty());
    EXPECT_TRUE(none.m_strProductName.isEmpty());
    EXPECT_EQ(GetProgramVersionText(plain), QStringLiteral("  "));
}

TEST(VersionText, StelvaneCarriesANewerCommandLineVersion)
{
    fileversion::Version v;
    ASSERT_TRUE(fileversion::readFileVersion(QStringLiteral(STELVANE_PROGRAM), &v));
    // Only the minor number is compared: 1.25 passes, 2.0 would not.
    EXPECT_GT(v.minor, 24);
}

TEST(AboutBox, Lines)
{
    // The fourth number is the revision, hence "(Rev 5)"; the third is not shown.
    const QString path = stampedFile("stelvane_2_3", "2.3.0.5");
    CAboutDlg about(path);
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Stelvane"));
    about.updateLines();
    EXPECT_EQ(about.m_strLine1, QStringLiteral("Kelvo Stelvane  v2.3  (Rev 5)"));
    EXPECT_EQ(about.m_strLine2,
              QStringLiteral("Copyright (C) tarnell electronic tarnell electronic"));
    EXPECT_EQ(about.findChild<QLabel *>(QStringLiteral("line1"))->text(), about.m_strLine1);
    EXPECT_TRUE(about.findChild<QLabel *>(QStringLiteral("summary"))
                    ->text()
                    .startsWith(QStringLiteral("\t\tCOMMAND LINE PARAMETER\r\n")));
}
