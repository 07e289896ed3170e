/*
 * Reads registry values from ini files that stand for the user and machine roots, and checks how
 * each value type becomes text. Version number formatting is tested here as well.
 */
#include "Registry.h"
#include "RegistryStore.h"
#include "version.h"

#include "TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

TEST(Registry, ReadsProgramValuesByType)
{
    const QString dir = testsupport::freshDir("registry-read");
    RegistryStore store("tavro", dir + "/registry.ini", dir + "/registry-machine.ini");
    Registry registry(&store);
    // Asked before the machine file is written, the value is empty; the later reads must still see
    // the new file.
    EXPECT_EQ(registry.getProgramRegistryValue("user"), "");

    QFile f(dir + "/registry-machine.ini");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The dword is hexadecimal, so 00000100 reads as 256. Text given as bytes ends at its first
    // zero: 41 42 00 43 gives "AB". A text of 1023 characters is returned whole, one of 1024 as
    // empty.
    f.write("[software\\Tarnell electronic\\tavro]\n"
            "user=Jo Bloggs\n"
            "count=dword:00000100\n"
            "blob=hex:01,02\n"
            "cut=hex(2):41,42,00,43\n"
            "long=" +
            QByteArray(1024, 'x') +
            "\n"
            "fits=" +
            QByteArray(1023, 'y') + "\n");
    // Closing writes out the buffered text before the registry reads it.
    f.close();

    EXPECT_EQ(registry.getProgramRegistryValue("USER"), "Jo Bloggs");
    EXPECT_EQ(registry.getProgramRegistryValue("count"), "256");
    EXPECT_EQ(registry.getProgramRegistryValue("blob"), "");
    EXPECT_EQ(registry.getProgramRegistryValue("cut"), "AB");
    EXPECT_EQ(registry.getProgramRegistryValue("long"), "");
    EXPECT_EQ(registry.getProgramRegistryValue("fits").size(), 1023);
    EXPECT_EQ(registry.readRegistryValue(Registry::Root::LocalMachine, "software\\other", "user"),
              "");

    store.setUserValue("Software\\Tavro", "port", "COM3");
    EXPECT_EQ(registry.readRegistryValue(Registry::Root::CurrentUser, "software\\tavro", "PORT"),
              "COM3");
}

TEST(version, VersionString)
{
    EXPECT_EQ(version::format(2, 3, 5), "2.03.0005");
    EXPECT_EQ(version::format(1, 80, 16), "1.80.0016");
    // The third of four numbers does not appear in the result; missing numbers count as zero.
    EXPECT_EQ(version("1.80.0.16").versionString(), "1.80.0016");
    EXPECT_EQ(version("3").versionString(), "3.00.0000");
}
