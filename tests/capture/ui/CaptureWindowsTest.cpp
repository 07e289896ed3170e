/*
 * Drives the capture window, its boxes and their tiles, with a fresh ini path for each window
 * test. Settings enter through writeIni() before open() builds the window on the shared table;
 * list() then fills list and table, and countTagInBox() feeds in reads as a reader's reply would.
 * The tests look at what reaches the tiles, the reader buttons, the ini keys and the settings. The
 * debounce and highlight timers are fired by hand, so those tests need not wait.
 */
#include "CIniFile.h"
#include "CSender.h"
#include "frmPutTagsIntoAbox.h"
#include "frmTagBox.h"
#include "ucKachel.h"

#include "QtsOwnDialog.h"
#include "TestSupport.h"
#include "WindowFrame.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Tag = modTagBoxes::ListedTag;

// The window is built from the table, the ini object and the broadcaster. It is declared after
// them and so is destroyed before them.
class CaptureWindowsTest : public ::testing::Test
{
protected:
    // Only the path is set here. A test that does not call writeIni() starts without stored
    // settings and sees the defaults.
    void SetUp() override { path = testsupport::freshDir("capture_ui") + "/tavro.ini"; }

    void writeIni(const QByteArray &body)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[CaptureSettings]\r\n" + body);
    }

    // To open a second time in one test, reset control first: the assignment to ini destroys the
    // object the earlier window was built with. Messages and keys are collected in the fixture,
    // and the reload question is answered with no.
    frmPutTagsIntoAbox &open()
    {
        ini = std::make_unique<CIniFile>(path);
        frmPutTagsIntoAbox::Services s;
        s.dataWindowSerials = [this] { return dataWindow; };
        s.askReload = [](const QString &) { return false; };
        s.showMessage = [this](const QString &t) { messages << t; };
        s.versionText = "1.0.0";
        // The key comes by reference. Setting it to 0 marks F5 as used up, while other keys keep
        // their value and go on to the window's own handling.
        s.handleShortcutKey = [this](int &key, int) {
            keys << key;
            if (key == Qt::Key_F5)
                key = 0;
        };
        control = std::make_unique<frmPutTagsIntoAbox>(tags, *ini, &broadcaster, s);
        return *control;
    }

    // Lists the tags, builds the table and the open boxes from them.
    void list(const std::vector<Tag> &tagsListed)
    {
        // setListedTags() fills only the visible list; the table and the boxes follow with
        // buildBoxesFromList().
        control->setListedTags(tagsListed);
        control->buildBoxesFromList();
    }

    QString path;
    modTagBoxes tags;
    CSender broadcaster;
    std::unique_ptr<CIniFile> ini;
    std::unique_ptr<frmPutTagsIntoAbox> control;
    QStringList dataWindow;
    QStringList messages;
    QList<int> keys;
};

TEST_F(CaptureWindowsTest, KeysGoToTheShortcutHandlerFirst)
{
    auto &c = open();
    c.setListedTags({{"A", "", ""}, {"B", "", ""}});
    c.tagList()->topLevelItem(0)->setSelected(true);
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    // sendEvent() delivers at once, so the results can be checked on the next line without an
    // event loop.
    QCoreApplication::sendEvent(c.tagList(), &f5);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(c.tagList(), &del);
    EXPECT_EQ(keys, (QList<int>{Qt::Key_F5, Qt::Key_Delete}));
    EXPECT_EQ(c.tagList()->topLevelItemCount(), 1); // Delete removed the selected entry
    // A box hands its keys to the same handler as the tag list does.
    QKeyEvent f6(QEvent::KeyPress, Qt::Key_F6, Qt::NoModifier);
    QCoreApplication::sendEvent(c.box(0), &f6);
    EXPECT_EQ(keys.last(), Qt::Key_F6);
}

TEST_F(CaptureWindowsTest, FirstOpenDefaults)
{
    auto &c = open();
    // Opening the window sets the flag that lets the table count reads, and closing it clears the
    // flag again.
    EXPECT_TRUE(tags.captureWindowOpen);
    ASSERT_NE(c.box(0), nullptr);
    EXPECT_TRUE(c.box(0)->isVisible());
    EXPECT_TRUE(c.boxButton(0)->isChecked());
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(c.box(i), nullptr);
    EXPECT_EQ(c.tagsPerRowList()->currentData().toInt(), 5);
    EXPECT_EQ(c.hiLiteList()->currentText(), "last read");
    EXPECT_TRUE(c.groupColourCheck()->isChecked());
    EXPECT_EQ(c.groupButton(0)->palette().color(QPalette::Button), QColor(0, 255, 0));
    EXPECT_EQ(c.groupButton(9)->palette().color(QPalette::Button), QColor(128, 0, 0));
    EXPECT_EQ(ini->GetString("CaptureSettings", "BoxA", ""), "1");
    // Closed, as the operator closes it: the window unloads.
    c.close();
    EXPECT_FALSE(tags.captureWindowOpen);
    // A second CIniFile reads the stored file itself. Closing the whole window keeps the key,
    // whereas closing a single box removes it.
    EXPECT_EQ(CIniFile(path).GetString("CaptureSettings", "BoxA", ""),
              "1"); // kept for RestoreBoxes
}

TEST_F(CaptureWindowsTest, RestoreBoxesOpensTheStoredBoxesOnly)
{
    // Boxes B and D are stored as open, and box A must not be added to them as a default.
    writeIni("RestoreBoxes=1\r\nBoxB=1\r\nBoxD=1\r\n");
    auto &c = open();
    EXPECT_EQ(c.box(0), nullptr);
    ASSERT_NE(c.box(1), nullptr);
    ASSERT_NE(c.box(3), nullptr);
    EXPECT_TRUE(c.boxButton(1)->isChecked());
    EXPECT_TRUE(c.boxButton(3)->isChecked());
    // Closed and opened anew, as the program does.
    c.close();
    // The first window has to be gone before the ini file is rewritten and opened again. With
    // RestoreBoxes=0 the stored flags are passed over and box A opens alone.
    control.reset();
    writeIni("RestoreBoxes=0\r\nBoxB=1\r\nBoxD=1\r\n");
    auto &d = open();
    ASSERT_NE(d.box(0), nullptr);
    EXPECT_EQ(d.box(1), nullptr);
}

TEST_F(CaptureWindowsTest, AutoindexAndAddFromDataWindow)
{
    auto &c = open();
    // The first selected caption sets the start: 7 is kept, then "x" and the empty caption become
    // 8 and 9. The fourth entry is not selected and keeps "q".
    c.setListedTags({{"S1", "", "7"}, {"S2", "", "x"}, {"S3", "", ""}, {"S4", "", "q"}});
    for (int i = 0; i < 3; ++i)
        c.tagList()->topLevelItem(i)->setSelected(true);
    c.autoindexSelected();
    EXPECT_EQ(c.tagList()->topLevelItem(0)->text(2), "7");
    EXPECT_EQ(c.tagList()->topLevelItem(1)->text(2), "8");
    EXPECT_EQ(c.tagList()->topLevelItem(2)->text(2), "9");
    EXPECT_EQ(c.tagList()->topLevelItem(3)->text(2), "q");
    // A start of "0" is not taken as it stands; numbering then begins at 1.
    c.tagList()->topLevelItem(0)->setText(2, "0");
    c.autoindexSelected();
    EXPECT_EQ(c.tagList()->topLevelItem(0)->text(2), "1");

    c.setListedTags({{"B2", "", "b"}});
    // A1 is seen twice but added once, and B2 is already listed. The new entry gets its position,
    // 2, as caption, and the frame title shows the new length.
    dataWindow = {"A1", "B2", "A1"};
    c.addFromDataWindow();
    ASSERT_EQ(c.tagList()->topLevelItemCount(), 2);
    EXPECT_EQ(c.tagList()->topLevelItem(1)->text(0), "A1");
    EXPECT_EQ(c.tagList()->topLevelItem(1)->text(2), "2");
    EXPECT_TRUE(c.listFrame()->title().endsWith(" - 2 "));
}

TEST_F(CaptureWindowsTest, TilesPerRowDebounceAppliesTheLastValueOnce)
{
    auto &c = open();
    // Building the window selects a value itself and starts the timer. Firing it here gets that
    // out of the way, so the next check sees only the test's own changes.
    c.tagsPerRowTimerFired(); // the load's own selection
    for (int v : {10, 20, 30})
        c.tagsPerRowList()->setCurrentIndex(c.tagsPerRowList()->findData(v));
    EXPECT_TRUE(c.isTagsPerRowTimerActive());
    // While the timer runs the box keeps its 5 per row. The values 10 and 20 are skipped, and only
    // 30 reaches the box and the settings.
    EXPECT_EQ(c.box(0)->anzahlproZeile, 5);
    c.tagsPerRowTimerFired();
    EXPECT_FALSE(c.isTagsPerRowTimerActive());
    EXPECT_EQ(c.box(0)->anzahlproZeile, 30);
    EXPECT_EQ(tags.settings.TagsPerRow, 30);
}

TEST_F(CaptureWindowsTest, ReadsCountPerTileAndBroadcastFiveResets)
{
    auto &c = open();
    list({{"E1", "", "one"}, {"E2", "", "two"}});
    frmTagBox *a = c.box(0);
    // Status 0x18 stands for reader 3. The tile shows the number of reads, while tagsPerReader
    // counts different tags, so a second read of E1 by the same reader does not raise it.
    tags.countTagInBox("E1", 0x18, 0, "{x}");
    EXPECT_EQ(a->tile(0)->Text(), "1");
    EXPECT_EQ(a->tile(0)->addText(), "{x}");
    EXPECT_EQ(a->tagsPerReader[3], 1);
    EXPECT_EQ(a->tagsPerReader[0], 1);
    tags.countTagInBox("E1", 0x18, 0, "");
    EXPECT_EQ(a->tagsPerReader[3], 1);
    // Reader 1 now has its first tag, but E1 was already part of the overall number, which stays
    // at 1.
    tags.countTagInBox("E1", 0x08, 0, "");
    EXPECT_EQ(a->tagsPerReader[1], 1);
    EXPECT_EQ(a->tagsPerReader[0], 1);
    EXPECT_EQ(a->readsPerReader[0], 3);
    // The second line is the reads, 3, and the third is the tags seen out of those in the box, 1
    // of 2.
    EXPECT_EQ(a->readerButtonCaption(0), "All\r\n(3)\r\n[1/2]");

    // The broadcast has to clear both the table and the numbers the box keeps for itself.
    broadcaster.send(CSender::ClearWindows);
    EXPECT_EQ(tags.tagBoxTable[1].counts[0], 0);
    EXPECT_EQ(a->tile(0)->Text(), "0");
    EXPECT_EQ(a->readsPerReader[0], 0);
    broadcaster.send(CSender::VersionShown); // other codes are ignored
}

// A box width the box allows that two and three tiles per row divide evenly.
int tileAreaWidth(const frmTagBox *box)
{
    // A multiple of 6 divides by two and by three, so the tile edges fall on whole pixels. The
    // width is rounded up: a minimum of 601 gives (601 + 5) / 6 = 101 steps, or 606.
    constexpr int Step = 6;
    return std::max(600, (box->minimumWidth() + Step - 1) / Step * Step);
}

TEST_F(CaptureWindowsTest, SevenTilesAtThreePerRowGiveThreeRows)
{
    writeIni("TagsPerRow=3\r\n");
    auto &c = open();
    std::vector<Tag> seven;
    for (int i = 1; i <= 7; ++i)
        seven.push_back({QString("T%1").arg(i), "", ""});
    list(seven);
    frmTagBox *a = c.box(0);
    const int w = tileAreaWidth(a);
    // The toolbar's height is added so that 300 remain for the tiles, which makes three rows of
    // 100. The seventh tile then starts at y = 200.
    a->resize(w, 300 + a->toolbarHeight());
    a->Resize();
    ASSERT_EQ(a->tileCount(), 7);
    EXPECT_EQ(a->tile(6)->geometry().topLeft(), QPoint(0, 200));
    EXPECT_EQ(a->tile(2)->geometry().topLeft(), QPoint(w * 2 / 3, 0));
}

TEST_F(CaptureWindowsTest, SeparateGroupsOrderFollowsShowGroup0AtTop)
{
    writeIni("TagsPerRow=2\r\nSeparateGroups0=1\r\n");
    auto &c = open();
    // Tile numbers follow the list, so tile 0 is Z1 of group 0 and tile 1 is G1 of group 2,
    // wherever they are drawn.
    list({{"Z1", "0", ""}, {"G1", "2", ""}});
    frmTagBox *a = c.box(0);
    // Each group fills one row of its own, 200 / 2 = 100 high.
    a->resize(tileAreaWidth(a), 200 + a->toolbarHeight());
    a->Resize();
    EXPECT_EQ(a->tile(1)->geometry().top(), 0);   // group 2 first
    EXPECT_EQ(a->tile(0)->geometry().top(), 100); // group 0 last
    // The toggle has to lay the tiles out anew by itself; Resize() is not called again here.
    a->toggleShowGroup0AtTop();
    EXPECT_EQ(a->tile(0)->geometry().top(), 0);
    EXPECT_EQ(a->tile(1)->geometry().top(), 100);
}

TEST_F(CaptureWindowsTest, HighlightModesOnTheTimer)
{
    auto &c = open();
    list({{"X", "1", ""}, {"Y", "1", ""}});
    frmTagBox *a = c.box(0);
    const qint32 hi = tags.settings.ColorHiLite;
    const qint32 group1 = tags.settings.ColorX[1];

    // Mode 2 marks only the last tile read: the read of Y gives X its group colour back at once,
    // and the timer then clears Y and sets lastHiLiteTile to -1.
    a->hiLiteMode = 2;
    tags.countTagInBox("X", 0x08, 0, "");
    tags.countTagInBox("Y", 0x08, 0, "");
    EXPECT_EQ(a->tile(0)->BackColor(), group1);
    EXPECT_EQ(a->tile(1)->BackColor(), hi);
    EXPECT_TRUE(a->hiLiteTimerActive());
    a->hiLiteTimerFired();
    EXPECT_EQ(a->tile(1)->BackColor(), group1);
    EXPECT_EQ(a->lastHiLiteTile, -1);

    // Mode 1 leaves each tile that was read marked until the timer fires, which then restores both
    // together.
    a->hiLiteMode = 1;
    tags.countTagInBox("X", 0x08, 0, "");
    tags.countTagInBox("Y", 0x08, 0, "");
    EXPECT_EQ(a->tile(0)->BackColor(), hi);
    EXPECT_EQ(a->tile(1)->BackColor(), hi);
    a->hiLiteTimerFired();
    EXPECT_EQ(a->tile(0)->BackColor(), group1);
    EXPECT_EQ(a->tile(1)->BackColor(), group1);

    // Mode 0 marks nothing and must not start the timer either.
    a->hiLiteMode = 0;
    tags.countTagInBox("X", 0x08, 0, "");
    EXPECT_EQ(a->tile(0)->BackColor(), group1);
    EXPECT_FALSE(a->hiLiteTimerActive());
}

TEST_F(CaptureWindowsTest, ReaderFilteredBoxCountsItsReaderOnly)
{
    writeIni("Reader0=1\r\n");
    auto &c = open();
    list({{"X", "", ""}});
    frmTagBox *a = c.box(0);
    // Status 0x10 is reader 2, but this box shows reader 1 only. The read must change neither the
    // count nor the highlight, although the table itself still counts it.
    tags.countTagInBox("X", 0x10, 0, "{r2}");
    EXPECT_EQ(a->tile(0)->Text(), "0");
    EXPECT_EQ(a->lastHiLiteTile, -1);
    tags.countTagInBox("X", 0x08, 0, "");
    EXPECT_EQ(a->tile(0)->Text(), "1");
    EXPECT_EQ(a->lastHiLiteTile, 0);
}

TEST_F(CaptureWindowsTest, ClosedBoxHidesKeepsCountersAndReleasesItsKey)
{
    writeIni("Group2=0\r\nReader2=0\r\n"); // box C shows every tag of every reader
    auto &c = open();
    list({{"X", "", ""}});
    c.showBox(2);
    frmTagBox *boxC = c.box(2);
    tags.countTagInBox("X", 0x08, 0, "");
    EXPECT_EQ(ini->GetString("CaptureSettings", "BoxC", ""), "1");
    // Closing a box only hides it. Its button comes up and its ini key is removed, so a later
    // restore will not bring it back.
    boxC->close();
    EXPECT_FALSE(boxC->isVisible());
    EXPECT_FALSE(c.boxButton(2)->isChecked());
    EXPECT_EQ(ini->GetString("CaptureSettings", "BoxC", "absent"), "absent");
    // The button shows the same object again instead of building a new one, which is why the tile
    // still has its count of 1.
    c.boxButton(2)->click();
    EXPECT_EQ(c.box(2), boxC);
    EXPECT_TRUE(boxC->isVisible());
    EXPECT_TRUE(c.boxButton(2)->isChecked());
    EXPECT_EQ(boxC->tile(0)->Text(), "1");
    c.boxButton(2)->click(); // a pressed button stays pressed
    EXPECT_TRUE(c.boxButton(2)->isChecked());
}

TEST_F(CaptureWindowsTest, EmptyTileAndEmptyListClearsBoxes)
{
    writeIni("Group0=5\r\n");
    auto &c = open();
    // The box filters on group 5 and the only tag is in group 1. One placeholder tile stands in
    // for the missing tags, is left out of the [0/0] numbers, and grouping is disabled.
    list({{"X", "1", ""}});
    frmTagBox *a = c.box(0);
    EXPECT_EQ(a->tileCount(), 1);
    EXPECT_EQ(a->tile(0)->Text(), "Empty");
    EXPECT_EQ(a->readerButtonCaption(0), "All\r\n(0)\r\n[0/0]");
    EXPECT_FALSE(a->separateGroupsAction()->isEnabled());
    c.setListedTags({});
    c.buildBoxesFromList();
    EXPECT_EQ(tags.tagCount(), 1); // the table keeps its records
}

TEST_F(CaptureWindowsTest, ListFileRefusalAndReloadOffer)
{
    auto &c = open();
    const QString dir = testsupport::freshDir("capture_ui_files");
    {
        // The inner block closes the file, so its bytes are on disk before the window opens it.
        QFile f(dir + "/bad.txt");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[FileType]\r\nGenerator=Other\r\n");
    }
    c.setListedTags({{"keep", "", ""}});
    // A refused file brings one message and leaves the entry in the list, yet its path is still
    // stored in the settings.
    c.openTagList(dir + "/bad.txt");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], "wrong file format : " + dir + "/bad.txt\r\n");
    EXPECT_EQ(tags.settings.TagListFile, dir + "/bad.txt"); // remembered all the same
    EXPECT_EQ(c.tagList()->topLevelItemCount(), 1);

    // The settings must hold the name actually written, with .txt added, not the one passed in.
    c.saveTagListAs(dir + "/mylist");
    EXPECT_EQ(tags.settings.TagListFile, dir + "/mylist.txt");
    EXPECT_TRUE(QFile::exists(dir + "/mylist.txt"));
}

// The File menu's dialogs are Qt's own, windows of the program: a desktop's
// dialog would be none and stack as the desktop likes.
TEST_F(CaptureWindowsTest, TheTagListDialogsAreQtsOwn)
{
    // As the program's start-up does.
    windowframe::useQtsOwnDialogs();
    auto &c = open();
    c.setListedTags({{"A", "", ""}});
    const QList<QAction *> menus = c.menuBar()->actions();
    ASSERT_FALSE(menus.isEmpty());
    QMenu *file = menus.first()->menu();
    ASSERT_NE(file, nullptr);
    for (const QString &item :
         {QStringLiteral("Open Taglist..."), QStringLiteral("Save Taglist as...")}) {
        SCOPED_TRACE(item.toStdString());
        QAction *action = nullptr;
        for (QAction *a : file->actions())
            if (a->text() == item)
                action = a;
        ASSERT_NE(action, nullptr);
        // The menu is never opened on screen, so its signal is sent by hand to let anything done
        // on opening happen before the action is checked.
        emit file->aboutToShow();
        ASSERT_TRUE(action->isEnabled());
        QString shown = QStringLiteral("none");
        // This must be queued before trigger(), which does not return while the modal dialog is
        // up. The timer fires inside the dialog's own event loop, notes its kind and rejects it.
        // If no file dialog is found, the text stays "none" and the check fails.
        QTimer::singleShot(0, [&] {
            if (auto *fd = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                shown = testsupport::isQtsOwnDialog(fd) ? QStringLiteral("Qt's own")
                                                        : QStringLiteral("the desktop's");
                fd->reject();
            }
        });
        action->trigger();
        EXPECT_EQ(shown, QStringLiteral("Qt's own"));
    }
}

TEST(CaptureTile, CountCentredAloneAndAsAPairWithExtraText)
{
    ucKachel t;
    t.resize(120, 100);
    t.setText("42");
    t.layoutLabels();
    const QRect alone = t.countRect();
    // A width of 120 covers the pixels 0 to 119, and the integer centre of that is 59. The
    // vertical check allows one pixel for rounding.
    EXPECT_EQ(alone.center().x(), 59);
    EXPECT_NEAR(alone.center().y(), 49, 1);
    const int layouts = t.layoutCount();
    // Going from no extra text to some needs a new layout: the count moves up to make room below
    // it. QRect::bottom() is the last row inside, so the extra text starts one further down.
    t.setAddText("{a}");
    EXPECT_EQ(t.layoutCount(), layouts + 1);
    EXPECT_LT(t.countRect().top(), alone.top());
    EXPECT_EQ(t.extraRect().top(), t.countRect().bottom() + 1);
    t.setAddText("{b}"); // non-empty to non-empty: no relayout
    EXPECT_EQ(t.layoutCount(), layouts + 1);
    // Without the extra text the count must return to exactly the place it had alone.
    t.setAddText("");
    EXPECT_EQ(t.countRect(), alone);
    t.setBackStyleNumber(1);
    EXPECT_TRUE(t.countBandOpaque());
    t.setBackStyleNumber(0);
    EXPECT_FALSE(t.countBandOpaque());
    t.setCaption("Dock");
    EXPECT_EQ(t.caption(), "Dock");
}

} // namespace
