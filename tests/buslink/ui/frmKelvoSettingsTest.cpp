// The bus settings dialog as a window: Ok stores and reloads, Cancel leaves
// everything as it was.

#include "frmKelvoSettings.h"
#include "CIniFile.h"
#include "MainConnection.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Both tests start from the same known state: an ini file in a directory from freshDir and a bus
// control with a set address and line settings. The presenter returns 1 at once, so nothing waits
// for an operator.
struct DialogRig
{
    DialogRig()
        : ini(testsupport::freshDir(QStringLiteral("kelvosettings")) + QStringLiteral("/tavro.ini"))
    {
        MainConnection::Services services;
        services.ini = &ini;
        services.presenter = [](const QString &, const QString &, int) { return 1; };
        connection = std::make_unique<MainConnection>(services);
        // These are the values the dialog must show at first, as "3F" and "9600". The address
        // differs from the 2B and 25 typed later, so a changed value can be told from an untouched
        // one.
        connection->dc().setTxDST(0x3F);
        connection->dc().setSettings(QStringLiteral("9600,n,8,1"));
    }

    // Declared before the connection, which holds a pointer to it through its services. Members
    // are destroyed in reverse order, so the file outlives the connection.
    CIniFile ini;
    std::unique_ptr<MainConnection> connection;
};

TEST(frmKelvoSettingsTest, OkStoresTheChoiceAndLoadsItIntoTheBusControl)
{
    DialogRig rig;
    frmKelvoSettings dialog(*rig.connection, rig.ini, false);
    auto *address = dialog.findChild<QComboBox *>(QStringLiteral("cbAddress0"));
    auto *baud = dialog.findChild<QComboBox *>(QStringLiteral("cbBaudRate"));
    auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("cmdOk"));
    // findChild gives null when no child has that object name and type, so the test has to stop
    // here before any pointer is used.
    ASSERT_TRUE(address && baud && ok);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Tavro : Kelvo Settings"));
    EXPECT_EQ(address->currentText(), QStringLiteral("3F"));
    EXPECT_EQ(baud->currentText(), QStringLiteral("9600"));
    EXPECT_TRUE(ok->isEnabled());

    dialog.show();
    // With the old text selected, the first key replaces "3F" instead of adding to it.
    address->lineEdit()->selectAll();
    QTest::keyClicks(address->lineEdit(), QStringLiteral("3g0"));
    // "g" is no hexadecimal digit; 30 may not be stored.
    EXPECT_EQ(address->currentText(), QStringLiteral("30"));
    EXPECT_FALSE(ok->isEnabled());
    address->lineEdit()->selectAll();
    // The lower-case b must come out as a capital in the field.
    QTest::keyClicks(address->lineEdit(), QStringLiteral("2b"));
    EXPECT_EQ(address->currentText(), QStringLiteral("2B"));
    EXPECT_TRUE(ok->isEnabled());
    // Index 3 is 57600, as the stored string below shows. Only the rate changes; "n,8,1" is
    // carried over from the old settings.
    baud->setCurrentIndex(3);

    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The default of 0 differs from 0x2B, so a missing entry cannot pass for a stored one.
    EXPECT_EQ(rig.ini.GetNumber(QStringLiteral("Kelvo"), QStringLiteral("dst"), 0), 0x2B);
    EXPECT_EQ(rig.ini.GetString(QStringLiteral("Kelvo"), QStringLiteral("settings"), QString()),
              QStringLiteral("57600,n,8,1"));
    EXPECT_EQ(rig.connection->dc().txDST(), 0x2B);
    EXPECT_EQ(rig.connection->dc().settings(), QStringLiteral("57600,n,8,1"));
}

TEST(frmKelvoSettingsTest, CancelAfterEditingChangesNothing)
{
    DialogRig rig;
    frmKelvoSettings dialog(*rig.connection, rig.ini, true);
    auto *address = dialog.findChild<QComboBox *>(QStringLiteral("cbAddress0"));
    auto *baud = dialog.findChild<QComboBox *>(QStringLiteral("cbBaudRate"));
    auto *cancel = dialog.findChild<QPushButton *>(QStringLiteral("cmdCancel"));
    ASSERT_TRUE(address && baud && cancel);
    EXPECT_EQ(baud->count(), 6);
    dialog.show();
    address->lineEdit()->selectAll();
    QTest::keyClicks(address->lineEdit(), QStringLiteral("25"));
    baud->setCurrentIndex(5);

    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // The default "-" comes back only if the entry was never written, so this proves that Cancel
    // left the file without it, not merely with an old value.
    EXPECT_EQ(
        rig.ini.GetString(QStringLiteral("Kelvo"), QStringLiteral("dst"), QStringLiteral("-")),
        QStringLiteral("-"));
    EXPECT_EQ(
        rig.ini.GetString(QStringLiteral("Kelvo"), QStringLiteral("settings"), QStringLiteral("-")),
        QStringLiteral("-"));
    EXPECT_EQ(rig.connection->dc().txDST(), 0x3F);
    EXPECT_EQ(rig.connection->dc().settings(), QStringLiteral("9600,n,8,1"));
}

} // namespace
