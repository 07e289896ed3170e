/*
 * Checks a store of named text values under keys, kept in two INI files: one for the user, which
 * the store writes, and one for the machine, which the tests write and the store only reads here.
 * Key and value names match in any letter case and with either slash. To tell saved values from
 * remembered ones, the persistence tests write through one store and read back through a second
 * one on the same file.
 */
#include "RegistryStore.h"

#include "TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {
// ASSERT_TRUE in a helper returns from the helper only; the calling test goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

TEST(RegistryStore, UserValuesPersistAndIgnoreCase)
{
    const QString dir = testsupport::freshDir("registry-user");
    const QString file = dir + "/registry.ini";
    {
        // The first store ends with the block, so what the next one reads must have come from the
        // file.
        RegistryStore store("tavro", file, dir + "/machine.ini");
        EXPECT_FALSE(store.userValue("Tavro\\MAINWINDOW", "left"));
        store.setUserValue("Tavro\\MAINWINDOW", "left", "1200");
        // The comma matters: an INI reader such as QSettings would take an unquoted "a, b" as a
        // list, and it must come back as one text.
        store.setUserValue("Tavro/MAINWINDOW", "note", "a, b");
        store.setUserValue("tavro\\mainwindow", "LEFT", "-15"); // same value, other case
    }
    RegistryStore store("tavro", file, dir + "/machine.ini");
    EXPECT_EQ(store.userValue("TAVRO/MainWindow", "Left"), QString("-15"));
    EXPECT_EQ(store.userValue("Tavro/MAINWINDOW", "note"), QString("a, b"));
    store.removeUserValue("Tavro/MAINWINDOW", "LEFT");
    EXPECT_FALSE(store.userValue("Tavro/MAINWINDOW", "left"));
}

TEST(RegistryStore, SeveralValuesOfAKeyGoInOneWriteThatKeepsTheOthers)
{
    const QString dir = testsupport::freshDir("registry-values");
    const QString file = dir + "/registry.ini";
    // "kept" and the [Other] section are not in the write below and must survive it; "left" is
    // replaced although the write spells it in capitals.
    writeFile(file, "[Tavro\\FORM]\nkept=7\nleft=1\n[Other]\nx=2\n");
    RegistryStore store("tavro", file, dir + "/machine.ini");
    store.setUserValues("Tavro/form", {{"LEFT", "-30"}, {"top", "45"}});
    RegistryStore again("tavro", file, dir + "/machine.ini");
    EXPECT_EQ(again.userValue("Tavro\\FORM", "left"), QString("-30"));
    EXPECT_EQ(again.userValue("Tavro\\FORM", "top"), QString("45"));
    EXPECT_EQ(again.userValue("Tavro\\FORM", "kept"), QString("7"));
    EXPECT_EQ(again.userValue("Other", "x"), QString("2"));
}

TEST(RegistryStore, MachineValuesByNotationAndAbsentFile)
{
    const QString dir = testsupport::freshDir("registry-machine");
    const QString machine = dir + "/registry-machine.ini";
    RegistryStore store("tavro", dir + "/registry.ini", machine);
    // The machine file does not exist yet, which reads as Type::None. The same store finds the
    // values written next, so a missing file must not be remembered as empty.
    EXPECT_EQ(store.machineValue("software\\Tarnell electronic\\tavro", "user").type,
              RegistryStore::Type::None);

    writeFile(machine, "[software\\Tarnell electronic\\tavro]\n"
                       "user=Jo Bloggs, Ltd\n"
                       "organization=\"Acme, Inc\"\n"
                       "count=dword:00000100\n"
                       "blob=hex:01,02\n"
                       "expand=hex(2):41,00,42\n"
                       "broken=dword:zz\n");
    const QString key = "SOFTWARE/tarnell electronic/Tavro";
    const RegistryStore::Value user = store.machineValue(key, "USER");
    EXPECT_EQ(user.type, RegistryStore::Type::String);
    EXPECT_EQ(user.text, "Jo Bloggs, Ltd");
    EXPECT_EQ(store.machineValue(key, "organization").text, "Acme, Inc");
    const RegistryStore::Value count = store.machineValue(key, "count");
    EXPECT_EQ(count.type, RegistryStore::Type::DWord);
    // The dword digits are hexadecimal: 00000100 is 0x100, or 256.
    EXPECT_EQ(count.number, 256u);
    EXPECT_EQ(store.machineValue(key, "blob").bytes, QByteArray("\x01\x02", 2));
    const RegistryStore::Value expand = store.machineValue(key, "expand");
    EXPECT_EQ(expand.type, RegistryStore::Type::ExpandString);
    // Each byte gives one character here, so 41,00,42 is three characters long and the zero in the
    // middle does not end the text.
    EXPECT_EQ(expand.text, QString("A") + QChar(0) + "B");
    EXPECT_EQ(store.machineValue(key, "broken").type, RegistryStore::Type::None);
    EXPECT_EQ(store.machineValue(key, "missing").type, RegistryStore::Type::None);
}

// Values are texts and nothing else: a file that holds serialized-object
// notation (as another INI reader would turn into objects) reads as plain text.
TEST(RegistryStore, ObjectNotationInAFileIsPlainText)
{
    const QString dir = testsupport::freshDir("registry-objects");
    const QString machine = dir + "/registry-machine.ini";
    const QString user = dir + "/registry.ini";
    // The doubled backslashes put a single backslash and the digit into the file, not a zero byte.
    const QByteArray content = "[soft]\n"
                               "pixmap=@Variant(\\0\\0\\0\\x41\\0\\0\\0\\x7f)\n"
                               "rect=@Rect(1 2 3 4)\n";
    writeFile(machine, content);
    writeFile(user, content);
    RegistryStore store("tavro", user, machine);
    EXPECT_EQ(store.machineValue("soft", "pixmap").text, "@Variant(\\0\\0\\0\\x41\\0\\0\\0\\x7f)");
    EXPECT_EQ(store.userValue("soft", "rect"), QString("@Rect(1 2 3 4)"));
    store.setUserValue("soft", "left", "@Variant(x)");
    EXPECT_EQ(store.userValue("soft", "left"), QString("@Variant(x)"));
    EXPECT_EQ(store.userValue("soft", "pixmap"), QString("@Variant(\\0\\0\\0\\x41\\0\\0\\0\\x7f)"));
}
