// Tag capture in the running program against a simulated reader: the control
// window's lifetime, its settings across runs, and the reads its boxes count.

#include "CIniFile.h"
#include "JoinRig.h"
#include "frmPutTagsIntoAbox.h"
#include "frmTagBox.h"
#include "ucKachel.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace {

using namespace joins;

// The control window as the menu opens it.
frmPutTagsIntoAbox *openCapture(JoinRig &rig)
{
    // A closed window can still be a child of the main window for a while, so the search skips
    // unloaded ones and returns the one just opened, or null.
    rig.action("mnuPutTagsIntoAbox")->trigger();
    for (auto *w : rig.window->findChildren<frmPutTagsIntoAbox *>())
        if (!w->isUnloaded())
            return w;
    return nullptr;
}

// One inventory answered and shown in the data window.
bool inventory(JoinRig &rig)
{
    // Emptied first, so that a row seen afterwards comes from this inventory and not from an
    // earlier one.
    rig.app->views.data.clearWindow();
    rig.action("mnuInventory")->trigger();
    return rig.waitFor([&] { return rig.app->views.data.count() > 0; });
}

// The reads counted for the first listed tag, all readers together.
int firstTagCount(JoinRig &rig)
{
    const auto &table = rig.app->tagBoxes.tagBoxTable;
    // Tags are listed from index 1, so a table of size 1 holds none. The -1 keeps "no tag listed"
    // apart from "listed, but not read yet", which is 0.
    return table.size() > 1 ? table[1].counts[0] : -1;
}

TEST(TagCaptureEndToEnd, ReopeningTheControlWindowCountsReadsAgain)
{
    JoinRig rig(readerWithTags(0x2026, 1), QString(), QStringLiteral("capture reopen"));
    ASSERT_TRUE(inventory(rig));
    // A QPointer turns null when its window is deleted, which lets the test look at it after the
    // close.
    QPointer<frmPutTagsIntoAbox> control = openCapture(rig);
    ASSERT_NE(control, nullptr);
    // Takes the tags from the data window, so an inventory has to have filled that window before;
    // the boxes are then built from this list.
    control->addFromDataWindow();
    control->buildBoxesFromList();
    QPointer<frmTagBox> boxA = control->box(0);
    ASSERT_NE(boxA, nullptr);

    // Closing unloads the window and takes its boxes with it.
    control->close();
    EXPECT_FALSE(boxA);
    EXPECT_FALSE(rig.app->tagBoxes.captureWindowOpen);
    EXPECT_FALSE(rig.app->windowRegistry.isOpen(QStringLiteral("frmPutTagsIntoAbox")));

    control = openCapture(rig);
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(rig.app->tagBoxes.captureWindowOpen);
    control->addFromDataWindow();
    control->buildBoxesFromList();
    boxA = control->box(0);
    ASSERT_NE(boxA, nullptr);
    // The inventory made before this window was set up does not count: the new table starts at 0,
    // and the next inventory brings it to 1.
    ASSERT_EQ(firstTagCount(rig), 0);
    ASSERT_TRUE(inventory(rig));
    EXPECT_EQ(firstTagCount(rig), 1);
    ASSERT_GE(boxA->tileCount(), 1);
    EXPECT_EQ(boxA->tile(0)->Text(), QStringLiteral("1"));
}

TEST(TagCaptureEndToEnd, AClosedControlWindowLeavesItsBoxesToTheNextOpening)
{
    JoinRig rig(readerWithTags(0x2026, 1), QStringLiteral("[CaptureSettings]\nRestoreBoxes=1\n"),
                QStringLiteral("capture restore"));
    QPointer<frmPutTagsIntoAbox> control = openCapture(rig);
    ASSERT_NE(control, nullptr);
    // The first opening shows box A.
    ASSERT_NE(control->box(0), nullptr);
    EXPECT_TRUE(control->box(0)->isVisible());
    EXPECT_TRUE(control->boxButton(0)->isChecked());
    // Boxes are numbered from 0, so this is box C, stored under the key BoxC. Box B is skipped on
    // purpose, to show that the stored boxes need not be adjacent.
    control->showBox(2);

    control->close();
    EXPECT_FALSE(rig.app->tagBoxes.captureWindowOpen);
    // Closing the window writes the state of its boxes; the next opening reads it back.
    EXPECT_EQ(rig.app->iniFile.GetString("CaptureSettings", "BoxA", QString()),
              QStringLiteral("1"));
    EXPECT_EQ(rig.app->iniFile.GetString("CaptureSettings", "BoxC", QString()),
              QStringLiteral("1"));

    control = openCapture(rig);
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(rig.app->tagBoxes.captureWindowOpen);
    for (int box : {0, 2}) {
        ASSERT_NE(control->box(box), nullptr) << box;
        EXPECT_TRUE(control->box(box)->isVisible()) << box;
    }
    // A box that was not shown does not exist at all, rather than being hidden.
    EXPECT_EQ(control->box(1), nullptr);
}

TEST(TagCaptureEndToEnd, SettingsChangedWithTheWindowOpenOutliveTheProgram)
{
    QString iniPath;
    {
        JoinRig rig(readerWithTags(0x2026, 1), QString(), QStringLiteral("capture settings"));
        // The path is kept outside the block because the rig, and its iniFile with it, is gone
        // when the file is read again.
        iniPath = rig.app->iniFile.Filename();
        QPointer<frmPutTagsIntoAbox> control = openCapture(rig);
        ASSERT_NE(control, nullptr);
        // Looks the entry up by its value, so the test does not depend on the order of the list.
        control->hiLiteList()->setCurrentIndex(control->hiLiteList()->findData(0));
        // Chosen, its timer not yet run.
        control->tagsPerRowList()->setCurrentIndex(control->tagsPerRowList()->findData(7));
        // Stopping has to store the pending choice itself, as the timer gets no chance to run.
        rig.program->stop();
    }
    CIniFile ini;
    ini.setFilename(iniPath);
    // The default of -1 keeps a missing key apart from the stored value 0.
    EXPECT_EQ(ini.GetNumber("CaptureSettings", "HiLiteMode", -1), 0);
    EXPECT_EQ(ini.GetNumber("CaptureSettings", "TagsPerRow", -1), 7);
}

TEST(TagCaptureEndToEnd, FormattedSerialNumbersFromTheDataWindowCount)
{
    DeviceConfig reader = readerWithTags(0x2026, 1);
    reader.tags[0].type = 9;
    // The data window then shows the serial number in its formatted form, and that text is what
    // addFromDataWindow() has to turn back into a tag.
    JoinRig rig(reader, QStringLiteral("[DataWindow]\nFormatSerialNo=1\n"),
                QStringLiteral("capture formatted"));
    ASSERT_TRUE(inventory(rig));
    QPointer<frmPutTagsIntoAbox> control = openCapture(rig);
    ASSERT_NE(control, nullptr);
    control->addFromDataWindow();
    control->buildBoxesFromList();
    ASSERT_EQ(rig.app->tagBoxes.tagCount(), 1);
    ASSERT_TRUE(inventory(rig));
    // The reply has to match the entry taken from the formatted text; without a match the count
    // would stay 0.
    EXPECT_EQ(firstTagCount(rig), 1);
}

TEST(TagCaptureEndToEnd, TheFirstBoxOpensBesideTheControlWindowWithItsCaptionsWhole)
{
    JoinRig rig(readerWithTags(0x2026, 1), QString(), QStringLiteral("capture first box"));
    QPointer<frmPutTagsIntoAbox> control = openCapture(rig);
    ASSERT_NE(control, nullptr);
    frmTagBox *boxA = control->box(0);
    ASSERT_NE(boxA, nullptr);
    ASSERT_TRUE(boxA->isVisible());
    // On the screen, and beside the control window where the screen has room
    // for both.
    const QRect area = control->screen()->availableGeometry();
    // Frames are compared, not the inner areas, so title bars and borders count as well.
    const QRect box = boxA->frameGeometry();
    const QRect beside = control->frameGeometry();
    EXPECT_TRUE(area.contains(box)) << box.x() << "," << box.y();
    // With 1280 pixels of screen, windows 700 and 500 wide fit side by side (1200) and must not
    // overlap. Where they do not fit, the box has to touch the left or right edge of the screen.
    if (area.width() >= beside.width() + box.width())
        EXPECT_FALSE(box.intersects(beside)) << box.x() << "," << box.y();
    else
        EXPECT_TRUE(box.right() == area.right() || box.left() == area.left()) << box.x();
    // The empty tile shows no internal name.
    ASSERT_GE(boxA->tileCount(), 1);
    EXPECT_TRUE(boxA->tile(0)->caption().isEmpty());
    // Every line of the reader buttons' captions fits its button.
    boxA->Resize();
    for (int i = 0; i < 5; ++i) {
        QPushButton *b = boxA->readerButton(i);
        // Names the button in the message of a failed check, as the loop runs the same checks on
        // five of them.
        SCOPED_TRACE(b->text().toStdString());
        const QFontMetrics metrics = b->fontMetrics();
        const QStringList lines = b->text().split(QStringLiteral("\r\n"));
        EXPECT_EQ(lines.size(), 3);
        // Three lines with a spacing of 15 pixels, for example, need a button at least 45 pixels
        // high.
        EXPECT_GE(b->height(), lines.size() * metrics.lineSpacing());
        for (const QString &line : lines)
            EXPECT_LT(metrics.horizontalAdvance(line), b->width());
    }
}

} // namespace
