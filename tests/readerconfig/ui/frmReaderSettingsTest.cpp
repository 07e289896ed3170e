/*
 * Drives the settings window together with the ReaderConfiguration behind it, then the byte
 * editor, the reader options, the type substitution table and the window's stored placement. A
 * register is put into the configuration, showKonfigurationsRegister() brings it into the
 * controls, and pack() writes the controls back into a register, so most window checks depend on
 * that order. Settings on disk are tested with ini files in directories of their own. PlacementRig
 * adds a main window and a registry store for the tests of pinning, ownership and popup menus.
 */
#include "frmReaderSettings.h"
#include "CIniFile.h"
#include "MimicTable.h"
#include "ReaderConfiguration.h"
#include "RegistryStore.h"
#include "TestSupport.h"
#include "Windows.h"
#include "frmProgData.h"
#include "frmReaderOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {
// Builds a register with mixed content, so that a byte lost or moved on the way through the window
// shows up in a comparison.
ConfigurationRegister sample()
{
    ConfigurationRegister r;
    const quint8 head[] = {0x21, 0x39, 0x5B, 0x12, 0x99, 0x66, 0x03, 0xE8,
                           0x00, 0x10, 0,    5,    4,    0,    7,    18};
    for (int i = 0; i < 16; ++i)
        r.set(i, head[i]);
    // The product is cut to one byte: for i = 40, 280 becomes 24.
    for (int i = 16; i < 103; ++i)
        r.set(i, quint8(i * 7));
    // These four must follow the loop, which would overwrite them. Byte 96, for example, would
    // otherwise be 160 (672 cut to one byte) instead of 20.
    r.set(96, 20);
    r.set(99, 1);
    r.set(100, 8);
    r.set(102, 5);
    return r;
}
} // namespace

TEST(frmReaderSettings, PackAfterShowChangesOnlyTheEditedControl)
{
    ReaderConfiguration config;
    // The window works on config, which is declared first and so outlives it.
    frmReaderSettings w(config);
    config.configurationRegister() = sample();
    config.showKonfigurationsRegister();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("reader configuration"));
    EXPECT_EQ(w.cbPower->currentText(), QStringLiteral("5.00W"));
    EXPECT_EQ(w.txtTriggerZeit->text(), QStringLiteral("1000"));

    // Unchanged controls pack into the same bytes.
    ConfigurationRegister before = config.configurationRegister();
    // Packing right after showing must give back the same bytes, or merely opening the window
    // would alter a configuration. Comparing hexadecimal text makes a differing byte easy to find.
    config.model().pack(config.configurationRegister(), 0x2029);
    EXPECT_EQ(config.configurationRegister().bytes().toHex(), before.bytes().toHex());

    // The operator picks another AFI value.
    w.cbAFI->setCurrentIndex(0x42);
    // setCurrentIndex() does not emit activated, which Qt keeps for a choice by the user. Sending
    // it by hand marks the configuration as changed, seen as the star in the title.
    emit w.cbAFI->activated(0x42);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("*reader configuration"));
    config.model().pack(config.configurationRegister(), 0x2029);
    // Byte 0 is the one byte allowed to differ, going from 0x21 to 0x42.
    before.set(0, 0x42);
    EXPECT_EQ(config.configurationRegister().bytes().toHex(), before.bytes().toHex());
}

TEST(frmReaderSettings, CheckMessagesInTheStatusBar)
{
    ReaderConfiguration config;
    frmReaderSettings w(config);
    // Needed for the visibility checks on the status bar, which would fail in a window that is not
    // shown.
    w.show();
    config.showKonfigurationsRegister();
    w.chkVorspannen->click();
    EXPECT_EQ(w.StatusBar1->currentMessage(),
              QStringLiteral("PRELOAD without TRIGGER is not allowed"));
    EXPECT_TRUE(w.StatusBar1->isVisible());
    w.chkAntiCollison->click();
    // Choosing a trigger mode ends the first complaint, since PRELOAD now has a trigger, and
    // brings up the one about ANTICOLLISION.
    w.cbTrigger->setCurrentIndex(1);
    emit w.cbTrigger->activated(1);
    EXPECT_EQ(w.StatusBar1->currentMessage(),
              QStringLiteral("ANTICOLLISION with Triggermode [high level] is not allowed"));
    EXPECT_EQ(w.chkSingleShot->styleSheet(), QStringLiteral("color: red"));
    // Undoes the conflicting choices and ticks single shot and one tag, after which no message may
    // remain and the bar disappears.
    w.chkAntiCollison->click();
    w.chkVorspannen->click();
    w.chkSingleShot->click();
    w.chkTag[0]->click();
    EXPECT_FALSE(w.StatusBar1->isVisible());
    EXPECT_TRUE(w.chkTag[1]->styleSheet().isEmpty());
}

TEST(frmReaderSettings, TitleBarCloseHidesAndFileRoundTrip)
{
    ReaderConfiguration config;
    frmReaderSettings w(config);
    w.show();
    // The operator's close only hides.
    EXPECT_FALSE(w.close());
    EXPECT_FALSE(w.isVisible());

    const QString dir = testsupport::freshDir(QStringLiteral("readerconfig_ui"));
    const QString path = QDir(dir).filePath(QStringLiteral("conf.cfg"));
    config.configurationRegister() = sample();
    // saveFile() returns a message, and an empty one means success.
    EXPECT_TRUE(config.saveFile(path).isEmpty());
    // Wipes the register and marks it invalid, so the equal content and the plain title afterwards
    // must come from loading the file.
    config.configurationRegister() = ConfigurationRegister{};
    config.makeInvalid();
    EXPECT_EQ(config.loadFile(path), ConfigFile::LoadResult::Loaded);
    EXPECT_EQ(config.configurationRegister(), sample());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("reader configuration"));
}

TEST(frmProgData, EditsAndCancel)
{
    ConfigurationRegister reg = sample();
    reg.set(16, 0x41);
    reg.set(17, 0x42);
    reg.set(18, 0x00);
    const ConfigurationRegister original = reg;
    {
        // The dialog edits the register from byte 16 on: box 0 shows byte 16 and box 1 shows byte
        // 17. The inner scope ends the dialog before the register is compared.
        frmProgData d(reg);
        EXPECT_EQ(d.Text1[0]->text(), QStringLiteral("41"));
        EXPECT_EQ(d.TextA[1]->text(), QStringLiteral("B"));
        d.show();
        d.TextA[3]->setFocus();
        d.TextA[3]->selectAll();
        // The character z has the code 0x7A, so the hexadecimal box beside it must follow.
        QTest::keyClicks(d.TextA[3], QStringLiteral("z"));
        EXPECT_EQ(d.Text1[3]->text(), QStringLiteral("7A"));
        const QString kept = d.Text1[4]->text();
        d.Text1[4]->setFocus();
        d.Text1[4]->selectAll();
        // g is no hexadecimal digit. Even with the old text selected, the refused key must not
        // delete it.
        QTest::keyClicks(d.Text1[4], QStringLiteral("g"));
        EXPECT_EQ(d.Text1[4]->text(), kept);
        d.reject();
    }
    EXPECT_EQ(reg, original);
    {
        frmProgData d(reg);
        d.show();
        d.Text1[71]->selectAll();
        QTest::keyClicks(d.Text1[71], QStringLiteral("ab"));
        EXPECT_EQ(d.Text1[71]->text(), QStringLiteral("AB"));
        d.accept();
    }
    // Box 71 belongs to byte 16 + 71 = 87. Byte 3 lies before the editable range and must be
    // unchanged.
    EXPECT_EQ(reg.at(87), 0xAB);
    EXPECT_EQ(reg.at(3), original.at(3));
}

TEST(frmReaderOptions, OkStoresCancelLeavesTheFile)
{
    const QString dir = testsupport::freshDir(QStringLiteral("readeroptions"));
    const QString path = QDir(dir).filePath(QStringLiteral("tavro.ini"));
    {
        // The inner scope closes the file, and so writes it out, before CIniFile reads it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[ReaderOptions]\r\nTransmitsStatusByte=0\r\nTransmitsRecordId=0\r\n");
    }
    CIniFile ini(path);
    ReaderOptions options;
    options.load(ini);
    EXPECT_FALSE(options.TransmitsStatusByte || options.TransmitsRecordId);
    {
        frmReaderOptions d(options, ini);
        EXPECT_FALSE(d.chkStatusByte->isChecked() || d.chkRecordId->isChecked());
        d.chkStatusByte->click();
        d.show();
        // Escape must not close this dialog, so it is left by reject() below. It is shown first
        // because the check relies on its visibility.
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_TRUE(d.isVisible());
        d.reject();
    }
    EXPECT_FALSE(options.TransmitsStatusByte);
    EXPECT_EQ(ini.GetString("ReaderOptions", "TransmitsStatusByte", "x"), QStringLiteral("0"));
    {
        frmReaderOptions d(options, ini);
        // The cancelled edit left the option off, so the box starts unticked again and one click
        // turns it on.
        d.chkStatusByte->click();
        d.accept();
    }
    EXPECT_TRUE(options.TransmitsStatusByte);
    // A set option is stored as -1, not 1.
    EXPECT_EQ(ini.GetString("ReaderOptions", "TransmitsStatusByte", "x"), QStringLiteral("-1"));
    ReaderOptions fresh;
    // With no file to read, both options must come out switched on.
    fresh.load(CIniFile(QDir(dir).filePath(QStringLiteral("none.ini"))));
    EXPECT_TRUE(fresh.TransmitsStatusByte && fresh.TransmitsRecordId);
}

TEST(MimicTable, LookUps)
{
    const QString dir = testsupport::freshDir(QStringLiteral("mimic"));
    const QString path = QDir(dir).filePath(QStringLiteral("tavro.ini"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Keys and values are hexadecimal, and the lower-case key 20aa must be found as 0x20AA.
        f.write("[Mimicry]\r\n2036=2026\r\n20D5=\r\n20aa=2029\r\n");
    }
    MimicTable table;
    EXPECT_EQ(table.mimicTypeOf(0x2036), 0);
    table.load(CIniFile(path));
    EXPECT_EQ(table.mimicTypeOf(0x2036), 0x2026);
    EXPECT_EQ(table.mimicTypeOf(0x20D5), 0); // an empty value substitutes nothing
    EXPECT_EQ(table.mimicTypeOf(0x20AA), 0x2029);
    // 0x2026 occurs only as a substitute. The lookup goes from key to value and not back, so it
    // yields 0.
    EXPECT_EQ(table.mimicTypeOf(0x2026), 0);
    // Loading again must drop the earlier entries, even when the new file has none.
    table.load(CIniFile(QDir(dir).filePath(QStringLiteral("none.ini"))));
    EXPECT_EQ(table.mimicTypeOf(0x2036), 0);
}

TEST(MimicTable, TheFirstKeyForATypeWinsAndAnUnreadableEntryStopsTheLoading)
{
    const QString dir = testsupport::freshDir(QStringLiteral("mimic order"));
    const QString path = QDir(dir).filePath(QStringLiteral("tavro.ini"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 2036 and &H2036 name the same type, so the second line must not replace the first.
        // 123456789 has nine hexadecimal digits, one more than 32 bits can hold.
        f.write("[Mimicry]\r\n2036=2026\r\n&H2036=2029\r\n20AA=xyz\r\n"
                "20BB=123456789\r\n20CC=2029\r\n");
    }
    MimicTable table;
    const QString error = table.load(CIniFile(path));
    EXPECT_EQ(table.mimicTypeOf(0x2036), 0x2026);
    // Not a number: no substitution, and the loading goes on.
    EXPECT_EQ(table.mimicTypeOf(0x20AA), 0);
    // Beyond 32 bits: the loading stops there with its message.
    EXPECT_EQ(error, QStringLiteral("Error 6 (Overflow) in loadMimicTable(mox) 20BB"));
    // This entry is valid but comes after the one that overflowed, so it must not have been read.
    EXPECT_EQ(table.mimicTypeOf(0x20CC), 0);
}

namespace {
// Joins a main window, a registry store and an ini file in a fresh directory. The order of the
// members matters: the directory names the files, and windows takes the address of store.
struct PlacementRig
{
    PlacementRig()
        : dir(testsupport::freshDir(QStringLiteral("readerconfig_pin")))
        , store(QStringLiteral("tavro"), dir + QStringLiteral("/registry.ini"),
                dir + QStringLiteral("/registry-machine.ini"))
        , windows(&store)
        , ini(dir + QStringLiteral("/tavro.ini"))
    {
        // Within the (offscreen) screen: a window centred over it is also
        // kept on the screen.
        main.setGeometry(20, 20, 760, 560);
        windows.setMainWindow(&main);
        config.setServices({.ini = &ini});
    }
    int stored(const char *name) const
    {
        // The fallback of -7 marks a missing entry, as it cannot be confused with the 0 or 1 of
        // the pin box. The section name must match the one the window stores under, letter for
        // letter.
        return windows.getSettingNumber(QStringLiteral("READERSETTINGSWINDWOW"),
                                        QLatin1String(name), -7);
    }
    QString dir;
    RegistryStore store;
    Windows windows;
    CIniFile ini;
    QWidget main;
    ReaderConfiguration config;
};
} // namespace

TEST(frmReaderSettings, PinBoxKeepsTheWindowOpenAndItsPlacement)
{
    PlacementRig r;
    auto *w = frmReaderSettings::attach(r.config, &r.main, &r.windows);
    EXPECT_FALSE(w->chkOnTop->isChecked());
    // Not pinned, the window stands on its own, not in front of the main
    // window.
    EXPECT_EQ(w->parentWidget(), nullptr);
    EXPECT_EQ(w->chkOnTop->toolTip(), QStringLiteral("stay on top"));

    // First opening with nothing stored: centred over the main window.
    r.config.showKonfigurationsRegister();
    w->showAndRaise();
    // Two pixels of tolerance allow for rounding when sizes are halved.
    EXPECT_NEAR(w->frameGeometry().center().x(), r.main.frameGeometry().center().x(), 2);
    EXPECT_NEAR(w->frameGeometry().center().y(), r.main.frameGeometry().center().y(), 2);

    // Unpinned, GET hides it; pinned, it stays and the box is stored.
    w->cmdRequest->click();
    EXPECT_FALSE(w->isVisible());
    w->showAndRaise();
    // Pinning takes effect at once: the box is stored and the main window becomes the parent,
    // which keeps the window in front of it.
    w->chkOnTop->click();
    EXPECT_EQ(r.stored("OnTop"), 1);
    EXPECT_EQ(w->parentWidget(), &r.main);
    w->cmdRequest->click();
    EXPECT_TRUE(w->isVisible());

    // Clearing the box closes the window and keeps where it stood.
    w->move(160, 140);
    // Read before the click, since clearing the box hides the window and the place must be
    // compared later.
    const QPoint at = w->pos();
    w->chkOnTop->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(r.stored("OnTop"), 0);
    // Only shows that some value was stored; whether it is the right one is checked by reopening
    // the window.
    EXPECT_NE(r.stored("left"), -7);
    EXPECT_EQ(w->parentWidget(), nullptr);

    // The next opening takes that place; the box as it stands at program
    // end is what the next run reads.
    w->move(600, 500);
    // The window was just moved elsewhere while hidden, so showing it must bring back the stored
    // place rather than the current one.
    w->showAndRaise();
    EXPECT_EQ(w->pos(), at);
    w->chkOnTop->click();
    // Deleted while pinned and without being closed, which stands for the end of the program. The
    // stored box must stay 1.
    delete w;
    EXPECT_EQ(r.stored("OnTop"), 1);
    // A second window on the same store plays the next run. It must take over the pin before it is
    // ever shown, and pass it on to the configuration.
    frmReaderSettings again(r.config, &r.main, &r.windows);
    EXPECT_TRUE(again.chkOnTop->isChecked());
    EXPECT_TRUE(r.config.pinned());
    EXPECT_EQ(again.parentWidget(), &r.main);
}

TEST(frmReaderSettings, AnUnpinnedWindowGoesWithItsOwner)
{
    PlacementRig r;
    // Created on the heap so that the test can delete it and watch what happens to the window.
    auto *owner = new QWidget;
    // A QPointer turns null when its object is deleted. An unpinned window has no parent, so Qt's
    // deletion of children does not account for its end, and it has to follow its owner in another
    // way.
    QPointer<frmReaderSettings> w = frmReaderSettings::attach(r.config, owner, &r.windows);
    ASSERT_EQ(w->parentWidget(), nullptr);
    r.config.showKonfigurationsRegister();
    w->showAndRaise();
    // The owner's close unloads it, the owner's end deletes it.
    owner->close();
    EXPECT_FALSE(w->isVisible());
    delete owner;
    EXPECT_TRUE(w.isNull());
}

TEST(frmReaderSettings, RightClickPopups)
{
    PlacementRig r;
    frmReaderSettings w(r.config, &r.main, &r.windows);
    r.config.showKonfigurationsRegister();
    w.show();
    // The popups need a window that is really on the screen, with valid global positions.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Sends the event to the window itself with a position inside the given widget, so the window
    // must work out from the position what was clicked. sendEvent() returns after handling, which
    // means the menus must open without blocking for the checks to run.
    auto rightClick = [&w](QWidget *over, Qt::KeyboardModifiers mods) -> void {
        const QPoint local = over->mapTo(&w, over->rect().center());
        QContextMenuEvent e(QContextMenuEvent::Mouse, local, w.mapToGlobal(local), mods);
        QCoreApplication::sendEvent(&w, &e);
    };

    // No modifier: the file entries, over the tags as anywhere else.
    rightClick(w.frameTags, Qt::NoModifier);
    EXPECT_TRUE(w.mnuFile->isVisible());
    EXPECT_FALSE(w.mnuOptions->isVisible());
    w.mnuFile->close();
    EXPECT_EQ(w.mnuFile->actions(),
              (QList<QAction *>{w.mnuLoadConfiguration, w.mnuSaveConfiguration}));

    // Shift and Ctrl elsewhere: nothing; over the tags: the options.
    rightClick(w.cmdSet, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_FALSE(w.mnuOptions->isVisible());
    EXPECT_FALSE(w.mnuFile->isVisible());
    rightClick(w.frameTags, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_TRUE(w.mnuOptions->isVisible());
    EXPECT_FALSE(w.mnuAllowMiscTagsButton->isChecked());
    // Triggering the entry must both store the choice as -1 and show the extra tag box at once.
    w.mnuAllowMiscTagsButton->trigger();
    w.mnuOptions->close();
    EXPECT_EQ(r.ini.GetNumber(QStringLiteral("Options"), QStringLiteral("ShowMiscTagsButton"), 0),
              -1);
    EXPECT_TRUE(w.chkTag[7]->isVisible());
    EXPECT_EQ(w.chkTag[7]->text(), QStringLiteral("other Tags (ISO 15693)"));
    // Opened again, the menu must show the entry ticked, in line with the stored choice.
    rightClick(w.frameTags, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_TRUE(w.mnuAllowMiscTagsButton->isChecked());
    w.mnuOptions->close();
}
