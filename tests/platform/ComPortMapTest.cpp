/*
 * Checks the translation between COM numbers and Linux device paths, and which source decides when
 * several name the same port. The mapping cases build up in layers on one map: file overrides
 * first, then the environment, then a mapping set on the object itself. The tests work in scratch
 * folders, with empty files standing in for devices.
 */
#include "ComPortMap.h"
#include "TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

TEST(ComPortMap, ParsesComNames)
{
    const struct
    {
        const char *text;
        int number;
    } cases[] = {{"COM1", 1},    {"com3", 3}, {"Com255", 255},   {" COM7 ", 7}, {"COM", 0},
                 {"COM1234", 0}, {"COMx", 0}, {"/dev/ttyS0", 0}, {"", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(ComPortMap::parseComName(QString::fromLatin1(c.text)), c.number) << c.text;
    EXPECT_EQ(ComPortMap::comName(12), QStringLiteral("COM12"));
}

TEST(ComPortMap, MapsTtySAndOverrides)
{
    const QString dir = testsupport::freshDir(QStringLiteral("comports"));
    const QString mapFile = dir + QStringLiteral("/map.ini");
    const QString fakeTty = dir + QStringLiteral("/fake-tty");
    QFile(fakeTty).open(QIODevice::WriteOnly);
    {
        // The block closes the file, so its text is on disk before the map reads it.
        QFile f(mapFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Overrides]\nCOM9=" + fakeTty.toLocal8Bit() + "\n");
    }
    ComPortMap map(mapFile);
    EXPECT_EQ(map.devicePath(1), QStringLiteral("/dev/ttyS0"));
    // ttyS names count from 0 and COM numbers from 1, so ttyS4 is COM5.
    EXPECT_EQ(map.comNumber(QStringLiteral("/dev/ttyS4")), 5);
    EXPECT_EQ(map.devicePath(9), fakeTty);
    EXPECT_EQ(map.comNumber(fakeTty), 9);
    EXPECT_EQ(map.devicePath(0), QString());

    qputenv("TAVRO_COMPORTS", "COM9=/tmp/other;COM12=" + fakeTty.toLocal8Bit());
    EXPECT_EQ(map.devicePath(9), QStringLiteral("/tmp/other")); // the environment wins
    // The environment now gives COM9 to /tmp/other, so the file's COM9 entry no longer claims this
    // path and the lookup finds 12.
    EXPECT_EQ(map.comNumber(fakeTty), 12);
    bool listed = false;
    for (const auto &p : map.presentPorts())
        listed = listed || (p.number == 12 && p.devicePath == fakeTty);
    EXPECT_TRUE(listed);

    // A mapping given to the map itself wins over the environment, and
    // taking it back leaves the environment's.
    map.mapPort(9, QStringLiteral("/tmp/mine"));
    EXPECT_EQ(map.devicePath(9), QStringLiteral("/tmp/mine"));
    EXPECT_EQ(map.comNumber(QStringLiteral("/tmp/mine")), 9);
    map.mapPort(9, QString());
    EXPECT_EQ(map.devicePath(9), QStringLiteral("/tmp/other"));
    qunsetenv("TAVRO_COMPORTS");
}

TEST(ComPortMap, NumbersNewDevicesFromThreeAndRemembers)
{
    const QString dir = testsupport::freshDir(QStringLiteral("comports2"));
    const QString mapFile = dir + QStringLiteral("/map.ini");
    const QString devA = dir + QStringLiteral("/ttyUSB0");
    const QString devB = dir + QStringLiteral("/ttyACM0");
    QFile(devA).open(QIODevice::WriteOnly);
    QFile(devB).open(QIODevice::WriteOnly);
    int a = 0, b = 0;
    {
        // This map is gone before the second one is built, so the numbers can only carry over
        // through the map file.
        ComPortMap map(mapFile);
        a = map.comNumber(devA);
        b = map.comNumber(devB);
        EXPECT_GE(a, 3);
        EXPECT_NE(a, b);
        EXPECT_EQ(map.comNumber(devA), a);
    }
    ComPortMap again(mapFile); // a later run sees the same numbers
    EXPECT_EQ(again.comNumber(devB), b);
    EXPECT_EQ(again.devicePath(a), devA);
    // A path with no file behind it gets 0, not a new number.
    EXPECT_EQ(again.comNumber(dir + QStringLiteral("/missing")), 0);
}
