/*
 * Exercises the helpers for lists, combo boxes, trees, frames and line edits by driving real
 * widgets and reading back their contents, selection and signals. Where a helper selects an entry,
 * signal spies set up before the call tell a silent selection from one that reaches handlers.
 * Steps inside a test build on each other: later checks start from the entries, selection or spy
 * counts that earlier calls left. The dialog test queues its answer before the call that blocks.
 * Widgets need a running QApplication before any case starts.
 */
#include "CIniFile.h"
#include "ModLB.h"
#include "OperatorTyping.h"
#include "TestSupport.h"
#include "TextBoxFilter.h"
#include "moxWidgets.h"
#include "utlWidgets.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QInputDialog>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

QStringList texts(const QComboBox &combo)
{
    // Index order is kept, so one comparison checks number, order and wording of the entries
    // together.
    QStringList out;
    for (int i = 0; i < combo.count(); ++i)
        out << combo.itemText(i);
    return out;
}

// Counts what a window's selection handlers would see.
struct ComboSignals
{
    // The spies count from construction on, so build this after the setup whose signals should not
    // count. QComboBox emits currentIndexChanged for changes made by code too, but activated by
    // itself only for a user's choice.
    explicit ComboSignals(QComboBox &combo)
        : changed(&combo, &QComboBox::currentIndexChanged)
        , chosen(&combo, &QComboBox::activated)
    {}
    // The spies count in qsizetype; the cast lets the sum be compared with plain int literals.
    int total() const { return int(changed.count() + chosen.count()); }
    QSignalSpy changed;
    QSignalSpy chosen;
};

} // namespace

TEST(ModLBTest, FindListStringMatchesAPrefixInAnyCase)
{
    QListWidget list;
    list.addItems({QStringLiteral("COM3"), QStringLiteral("COM10")});
    // "COM10" begins with "com1" once case is ignored, and "COM3" does not, so the result is index
    // 1. A text that starts no entry gives -1.
    EXPECT_EQ(ModLB::findListString(&list, QStringLiteral("com1")), 1);
    EXPECT_EQ(ModLB::findListString(&list, QStringLiteral("COM4")), -1);
}

TEST(ModLBTest, AddListUniqueComparesWholeTexts)
{
    QListWidget list;
    list.addItem(QStringLiteral("12345678"));
    list.addItem(QStringLiteral("COM10"));
    // A listed serial number that merely begins with the new one does not
    // hide it.
    EXPECT_TRUE(ModLB::addListUnique(&list, QStringLiteral("1234")));
    // "COM1" is only the start of "COM10", so it is added. "com10" equals that entry as a whole
    // apart from case, so it is refused, which leaves two old entries plus two new ones.
    EXPECT_TRUE(ModLB::addListUnique(&list, QStringLiteral("COM1")));
    EXPECT_FALSE(ModLB::addListUnique(&list, QStringLiteral("com10")));
    EXPECT_FALSE(ModLB::addListUnique(&list, QStringLiteral("1234")));
    EXPECT_EQ(list.count(), 4);
    // Entries 0 and 1 were there before, so the first accepted text at index 2 shows that new
    // texts go to the end.
    EXPECT_EQ(list.item(2)->text(), QStringLiteral("1234"));
}

TEST(ModLBTest, ComboHistoryMovesKnownTextsUpAndStopsTakingNewOnesAt1000)
{
    QComboBox combo;
    for (int i = 0; i < 8; ++i)
        combo.addItem(QString::number(i));
    // Moving "5" from index 5 to the top pushes 0 to 4 down by one and leaves "6" at index 6. The
    // count stays 8 because the entry is moved, not copied.
    ModLB::addComboHistory(&combo, QStringLiteral("5"));
    EXPECT_EQ(combo.count(), 8);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("5"));
    EXPECT_EQ(combo.itemText(6), QStringLiteral("6"));

    combo.clear();
    // Fills the box exactly to its limit. The next new text is dropped; it does not push out the
    // last entry, "e999".
    for (int i = 0; i < 1000; ++i)
        combo.addItem(QStringLiteral("e%1").arg(i));
    ModLB::addComboHistory(&combo, QStringLiteral("new"));
    EXPECT_EQ(combo.count(), 1000);
    EXPECT_EQ(combo.findText(QStringLiteral("new")), -1);
    EXPECT_EQ(combo.itemText(999), QStringLiteral("e999"));
    // A text already listed still moves up in a full box, since the count does not grow.
    ModLB::addComboHistory(&combo, QStringLiteral("e500"));
    EXPECT_EQ(combo.count(), 1000);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("e500"));
    // Exact and case-sensitive: "E1" is another text.
    ModLB::addComboHistory(&combo, QStringLiteral("E1"));
    EXPECT_EQ(combo.count(), 1000);
    EXPECT_EQ(combo.findText(QStringLiteral("E1"), Qt::MatchExactly | Qt::MatchCaseSensitive), -1);
}

TEST(ModLBTest, ComboHistoryKeepsTheEditTextAndTheMovedEntryCurrent)
{
    QComboBox combo;
    ModLB::makeEditable(&combo);
    combo.addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    combo.setCurrentIndex(1);
    // Attached after setCurrentIndex(1), so that change is not counted. The move below shifts the
    // current index from 1 to 0, yet the total must still be 0 at the end: reordering the history
    // is not a choice by the operator.
    ComboSignals none(combo);
    // The operator's choice "b" is entered again: it moves to the top and
    // stays the text of the box.
    ModLB::addComboHistory(&combo, combo.currentText());
    EXPECT_EQ(texts(combo), QStringList({"b", "a", "c"}));
    EXPECT_EQ(combo.currentText(), QStringLiteral("b"));
    EXPECT_EQ(combo.currentIndex(), 0);

    // A newly typed text goes on top without the box showing another entry.
    combo.setEditText(QStringLiteral("typed"));
    ModLB::addComboHistory(&combo, QStringLiteral("typed"));
    EXPECT_EQ(combo.itemText(0), QStringLiteral("typed"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("typed"));

    // An empty box is a case of its own, because QComboBox makes the first entry added to an empty
    // box current, which would overwrite the typed "x" with "COM4".
    QComboBox empty;
    ModLB::makeEditable(&empty);
    empty.setEditText(QStringLiteral("x"));
    ModLB::addComboHistory(&empty, QStringLiteral("COM4"));
    EXPECT_EQ(empty.currentText(), QStringLiteral("x"));
    EXPECT_EQ(none.total(), 0);
}

TEST(ModLBTest, FillComboRangeSelectsSilentlyOrNotifying)
{
    QComboBox combo;
    ComboSignals silent(combo);
    // The fourth argument is the number to select, not an index: 4 in the range 1 to 8 stands at
    // index 3.
    ModLB::fillComboRange(&combo, 1, 8, 4, true);
    EXPECT_EQ(texts(combo), QStringList({"1", "2", "3", "4", "5", "6", "7", "8"}));
    // Every entry carries its number as item data, so callers can read the value without parsing
    // the text.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(ModLB::comboItemData(&combo, i), i + 1);
    EXPECT_EQ(combo.currentIndex(), 3);
    EXPECT_EQ(silent.total(), 0);

    // A refill replaces the old entries, and 0 in the range -2 to 2 stands at index 2. The index
    // moves from 3 to 2 across the refill, but handlers must see just one change and one choice,
    // none of the steps between.
    ComboSignals notifying(combo);
    ModLB::fillComboRange(&combo, -2, 2, 0, false);
    EXPECT_EQ(texts(combo), QStringList({"-2", "-1", "0", "1", "2"}));
    EXPECT_EQ(combo.currentIndex(), 2);
    EXPECT_EQ(notifying.changed.count(), 1);
    EXPECT_EQ(notifying.chosen.count(), 1);

    // No entry in 1 to 3 has the number -1, so the box ends without a selection and does not keep
    // index 2 from before.
    ModLB::fillComboRange(&combo, 1, 3, -1, false);
    EXPECT_EQ(combo.currentIndex(), -1);
}

TEST(ModLBTest, SilentSelectionRunsNoHandlersNotifyingRunsThemAsAChoice)
{
    QListWidget list;
    // The data values 10 to 12 differ from the rows 0 to 2, so a helper that mixed up data and row
    // would fail. Passing the list to the constructor adds the item and makes the list its owner.
    for (int i = 0; i < 3; ++i) {
        auto *item = new QListWidgetItem(QStringLiteral("dev%1").arg(i), &list);
        item->setData(ModLB::ItemDataRole, 10 + i);
    }
    QSignalSpy rowChanged(&list, &QListWidget::currentRowChanged);
    QSignalSpy clicked(&list, &QListWidget::itemClicked);
    ModLB::selectListByItemData(&list, 12, true);
    EXPECT_EQ(list.currentRow(), 2);
    EXPECT_EQ(rowChanged.count() + clicked.count(), 0);
    // Data 11 belongs to row 1. The silent call before left both spies at 0, so the counts of 1
    // come from this call alone: the row change and a click, as if the operator had chosen the
    // row.
    ModLB::selectListByItemData(&list, 11, false);
    EXPECT_EQ(list.currentRow(), 1);
    EXPECT_EQ(rowChanged.count(), 1);
    EXPECT_EQ(clicked.count(), 1);
    ModLB::selectListByItemData(&list, 99, false); // no match: unchanged
    EXPECT_EQ(list.currentRow(), 1);

    QComboBox combo;
    // QComboBox on its own makes the first entry added to an empty box current; the -1 below pins
    // that this helper leaves the box without a choice.
    ModLB::addComboItemWithData(&combo, QStringLiteral("a"), 7);
    ModLB::addComboItemWithData(&combo, QStringLiteral("b"), 9);
    EXPECT_EQ(combo.currentIndex(), -1); // adding selects nothing
    ComboSignals spy(combo);
    moxWidgets::selectComboByItemData(&combo, 9, true);
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(spy.total(), 0);
    moxWidgets::selectComboByItemData(&combo, 7, false);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(spy.changed.count(), 1);
    EXPECT_EQ(spy.chosen.count(), 1);
    // This variant has no silent flag and always notifies here, so the count of choices goes from
    // 1 to 2.
    utlWidgets::selectComboByData(&combo, 9);
    EXPECT_EQ(spy.chosen.count(), 2);
}

TEST(ModLBTest, CurSelAndItemDataReads)
{
    QComboBox combo;
    ModLB::addComboItemWithData(&combo, QStringLiteral("a"), 300);
    // With one entry the only valid index is 0. An index past the end is ignored, whereas -1, at
    // the end of this test, clears the selection.
    ModLB::setComboCurSel(&combo, 1); // index equal to the count: nothing
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(ModLB::getComboItemDataOr(&combo, -5), -5);
    // The value is passed by reference and stays untouched while nothing is selected, so the
    // caller's 42 survives as a default.
    qint16 value = 42;
    ModLB::getComboItemData(value, &combo);
    EXPECT_EQ(value, 42);
    ModLB::setComboCurSel(&combo, 0);
    ModLB::getComboItemData(value, &combo);
    // 300 needs more than eight bits; cut to one byte it would read as 44.
    EXPECT_EQ(value, 300);
    EXPECT_EQ(ModLB::getComboItemDataOr(&combo, -5), 300);
    ModLB::setComboCurSel(&combo, -1);
    EXPECT_EQ(combo.currentIndex(), -1);
}

// An editable box keeps what is typed, also the start of a listed entry in
// any case, and Enter on a typed text that names an entry chooses it.
TEST(ModLBTest, EditableComboKeepsTheTypedTextAsTyped)
{
    struct Case
    {
        QStringList entries;
        QString typed;
    };
    // Each typed text is the start of an entry, in some rows in another case. The completer
    // QComboBox installs by default would extend it in place, for instance "2" to "200".
    const Case cases[] = {
        {{"200", "201", "223"}, "2"},  {{"E2003412DDD9014000000001"}, "E200"},
        {{"11223344", "AB"}, "1122"},  {{"COM10", "COM2"}, "com1"},
        {{"100 ms", "1000 ms"}, "10"},
    };
    for (const Case &c : cases) {
        QComboBox combo;
        ModLB::makeEditable(&combo);
        combo.addItems(c.entries);
        ASSERT_TRUE(testsupport::typeIntoCombo(&combo, c.typed));
        EXPECT_EQ(combo.currentText(), c.typed) << c.typed.toStdString();
        // Inline completion leaves the part it added selected, so an empty selection also shows
        // that nothing was appended.
        EXPECT_EQ(combo.lineEdit()->selectedText(), QString()) << c.typed.toStdString();
    }
    QComboBox combo;
    ModLB::makeEditable(&combo);
    // With NoInsert, Enter adds no entry, so index 1 can only be the listed "10". "100" at index 0
    // merely begins with the typed text and must not be chosen.
    combo.setInsertPolicy(QComboBox::NoInsert);
    combo.addItems({"100", "10"});
    combo.setCurrentIndex(0);
    ASSERT_TRUE(testsupport::typeIntoCombo(&combo, "10"));
    QTest::keyClick(combo.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(combo.currentText(), "10");
    EXPECT_EQ(combo.currentIndex(), 1);
}

TEST(ModLBTest, LimitComboTextOnlyForAnEditField)
{
    QComboBox editable;
    ModLB::makeEditable(&editable);
    ModLB::limitComboText(&editable, 5);
    EXPECT_EQ(editable.lineEdit()->maxLength(), 5);
    // A limit of 0 means no limit of its own: the field goes back to 32767, the default of
    // QLineEdit.
    ModLB::limitComboText(&editable, 0);
    EXPECT_EQ(editable.lineEdit()->maxLength(), 32767);
    QComboBox plain;
    ModLB::limitComboText(&plain, 5); // no edit field: nothing to do
    EXPECT_EQ(plain.lineEdit(), nullptr);
}

TEST(ModLBTest, SelectListViewByTag)
{
    QTreeWidget view;
    // In this mode selecting one item leaves the others selected, so any deselection seen below is
    // the work of the helper.
    view.setSelectionMode(QAbstractItemView::MultiSelection);
    ModLB::selectListViewByTag(&view, 3);
    EXPECT_EQ(view.currentItem(), nullptr);

    // The tags mix strings and integers on purpose. The search for 3 must pass the string "1" and
    // stop at the integer at index 1, before it reaches "3abc".
    const QList<QVariant> tags = {QStringLiteral("1"), 3, QStringLiteral("3abc"), 5};
    for (const QVariant &tag : tags) {
        auto *item = new QTreeWidgetItem(&view);
        item->setData(0, ModLB::ItemDataRole, tag);
    }
    view.topLevelItem(0)->setSelected(true);
    view.topLevelItem(3)->setSelected(true);
    // Items before the match lose their selection, the match is selected and made current, and the
    // walk ends there. Item 0 is therefore cleared while item 3 stays selected, which gives the
    // count of 2 below.
    ModLB::selectListViewByTag(&view, 3);
    EXPECT_EQ(view.currentItem(), view.topLevelItem(1));
    EXPECT_FALSE(view.topLevelItem(0)->isSelected());
    EXPECT_TRUE(view.topLevelItem(1)->isSelected());
    EXPECT_TRUE(view.topLevelItem(3)->isSelected()); // after the match: kept
    EXPECT_EQ(ModLB::listViewSelectedCount(&view), 2);

    // Without a match the current item is cleared and does not stay on the item found before.
    ModLB::selectListViewByTag(&view, 9);
    EXPECT_EQ(view.currentItem(), nullptr);
}

TEST(WidgetHelpersTest, CopyListFillSerialNumbersAndHexCombo)
{
    QListWidget serials;
    for (const char *s : {"00001234", "12345678"}) {
        auto *item = new QListWidgetItem(QString::fromLatin1(s), &serials);
        // The item is already in the list when count() is read, so the data values are 1 and 2.
        item->setData(ModLB::ItemDataRole, int(serials.count()));
    }
    QComboBox combo;
    ComboSignals spy(combo);
    // Both texts and item data are copied: the second entry keeps its 2. The first entry is then
    // selected, and handlers hear of it as a choice.
    utlWidgets::fillSerialNumberCombo(&combo, &serials);
    EXPECT_EQ(texts(combo), QStringList({"00001234", "12345678"}));
    EXPECT_EQ(ModLB::comboItemData(&combo, 1), 2);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(spy.chosen.count(), 1);

    // The last argument is an index here, unlike in fillComboRange: 1 selects "0A", the second
    // entry. Texts are two upper-case hex digits.
    utlWidgets::fillHexCombo(&combo, 0x09, 0x0B, 1);
    EXPECT_EQ(texts(combo), QStringList({"09", "0A", "0B"}));
    EXPECT_EQ(combo.currentIndex(), 1);
    utlWidgets::fillHexCombo(&combo, 0xFE, 0xFF, 2); // beyond the entries
    EXPECT_EQ(combo.currentIndex(), -1);
}

TEST(WidgetHelpersTest, EnableFrameTouchesOnlyItsDirectControls)
{
    QWidget window;
    // Each widget belongs to its parent, and the window on the stack deletes them all.
    auto *frame = new QGroupBox(&window);
    auto *inner = new QLineEdit(frame);
    auto *nested = new QGroupBox(frame);
    auto *deep = new QLineEdit(nested);
    auto *picture = new QLabel(frame);
    picture->setPixmap(QPixmap(8, 8));
    auto *outside = new QLineEdit(&window);

    utlWidgets::enableFrameAndImages(frame, &window, false);
    EXPECT_FALSE(frame->isEnabled());
    // isEnabled() is false for everything inside a disabled frame, so it cannot tell which
    // controls were disabled themselves. WA_ForceDisabled is set only on a widget disabled
    // explicitly.
    EXPECT_TRUE(inner->testAttribute(Qt::WA_ForceDisabled));
    EXPECT_FALSE(deep->testAttribute(Qt::WA_ForceDisabled)); // not its own container
    // The window is never shown, so isVisible() would be false anyway; isHidden() reports an
    // explicit hide.
    EXPECT_TRUE(picture->isHidden());
    EXPECT_TRUE(outside->isEnabled());
    utlWidgets::enableFrame(frame, &window, true);
    EXPECT_TRUE(inner->isEnabled());
    EXPECT_TRUE(picture->isHidden()); // only the image variant shows pictures
}

TEST(WidgetHelpersTest, CentreFormAndCheckBox)
{
    QWidget reference;
    reference.setGeometry(100, 100, 400, 300);
    QWidget child(&reference);
    child.resize(100, 50);
    // The child lies inside the reference, so its position is relative to it: (400 - 100) / 2 =
    // 150 and (300 - 50) / 2 = 125. The reference's own offset of 100 does not enter.
    utlWidgets::centreForm(&child, &reference);
    EXPECT_EQ(child.geometry(), QRect(150, 125, 100, 50));

    QCheckBox box;
    utlWidgets::setCheckBox(&box, true);
    EXPECT_EQ(box.checkState(), Qt::Checked);
    utlWidgets::setCheckBox(&box, false);
    EXPECT_EQ(box.checkState(), Qt::Unchecked);
}

TEST(WidgetHelpersTest, KeyFiltersAndSelectAll)
{
    QLineEdit hex;
    moxWidgets::installHexKeyFilter(&hex);
    // Only 0, a, F and 9 are hex digits; the hyphen, g, space and z are dropped, and the small a
    // is turned into a capital.
    QTest::keyClicks(&hex, QStringLiteral("0a-g Fz9"));
    EXPECT_EQ(hex.text(), QStringLiteral("0AF9"));

    QLineEdit digits;
    utlWidgets::installDigitKeyFilter(&digits);
    QTest::keyClicks(&digits, QStringLiteral("1a5"));
    EXPECT_EQ(digits.text(), QStringLiteral("15"));
    // Editing keys must pass the filter, or the operator could not correct an entry.
    QTest::keyClick(&digits, Qt::Key_Backspace);
    EXPECT_EQ(digits.text(), QStringLiteral("1"));

    QLineEdit text;
    text.setText(QStringLiteral("abc"));
    moxWidgets::selectAllText(&text);
    EXPECT_EQ(text.selectedText(), QStringLiteral("abc"));
}

namespace {

// Delivers text the way an input method or a compose sequence commits it.
void commit(QLineEdit *edit, const QString &text)
{
    // This event reaches the line edit without any key press, so a filter that watches key presses
    // alone would let the text through.
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(edit, &event);
}

} // namespace

TEST(WidgetHelpersTest, KeyFiltersBeepOnDropsAndFilterCommittedText)
{
    struct Case
    {
        const char *name;
        bool hex;
        QString typed;     // as key presses
        QString committed; // as input-method text
        QString text;      // the box afterwards
        int beeps;
    };
    // A beep counts per delivery, not per dropped character: the last row commits two unwanted
    // characters at once and expects one beep. Of that text only the 2 remains, added to the 1
    // typed before.
    const Case cases[] = {
        {"digits typed", false, QStringLiteral("1a5"), {}, QStringLiteral("15"), 1},
        {"digits clean", false, QStringLiteral("0123456789"), {}, QStringLiteral("0123456789"), 0},
        {"hex accented committed", true, {}, QStringLiteral("\u00e9"), QString(), 1},
        {"hex mixed committed", true, {}, QStringLiteral("a\u00e91f"), QStringLiteral("A1F"), 1},
        {"hex clean committed", true, {}, QStringLiteral("0bC"), QStringLiteral("0BC"), 0},
        {"digits committed", false, QStringLiteral("1"), QStringLiteral("\u00bd2x"),
         QStringLiteral("12"), 1},
    };
    for (const Case &c : cases) {
        QLineEdit edit;
        TextBoxFilter *filter = c.hex ? moxWidgets::installHexKeyFilter(&edit)
                                      : utlWidgets::installDigitKeyFilter(&edit);
        int beeps = 0;
        // The counter takes the place of the beep and must be set before any text is delivered.
        filter->setBeep([&beeps] { ++beeps; });
        if (!c.typed.isEmpty())
            QTest::keyClicks(&edit, c.typed);
        if (!c.committed.isEmpty())
            commit(&edit, c.committed);
        EXPECT_EQ(edit.text(), c.text) << c.name;
        EXPECT_EQ(beeps, c.beeps) << c.name;
    }
}

TEST(WidgetHelpersTest, ResetAppFocusReportsAMissingMainWindow)
{
    QString shown;
    QWidget main;
    main.setWindowTitle(QStringLiteral("Tavro 1.0"));
    // The message goes to a function passed in, so the test can read it and no box waits for an
    // answer. The window has not been shown yet, which is what triggers the report.
    utlWidgets::resetAppFocus(&main, [&](const QString &text, const QString &, int) {
        shown = text;
        return 1;
    });
    EXPECT_EQ(shown, QStringLiteral("Error 5 (Invalid procedure call or argument) in "
                                    "resetAppFocus(frmQuickSearch):arg:Tavro 1.0"));
    shown.clear();
    main.show();
    utlWidgets::resetAppFocus(&main, [&](const QString &text, const QString &, int) {
        shown = text;
        return 1;
    });
    EXPECT_TRUE(shown.isEmpty());
}

TEST(WidgetHelpersTest, ControlFontsLiveInTheSettingsFile)
{
    CIniFile ini(testsupport::freshDir(QStringLiteral("fonts")) + QStringLiteral("/t.ini"));
    QLabel monitor;
    QFont f(QStringLiteral("Courier"));
    // A half point size is the edge case: 10.5 must come back as 10, not rounded up to 11.
    f.setPointSizeF(10.5);
    f.setBold(true);
    monitor.setFont(f);
    moxWidgets::saveControlFont(ini, &monitor, QStringLiteral("MonitorFont"));
    EXPECT_EQ(ini.GetString(QStringLiteral("MonitorFont"), QStringLiteral("bold"), {}),
              QStringLiteral("1"));

    QLabel other;
    moxWidgets::loadControlFont(ini, &other, QStringLiteral("MonitorFont"));
    EXPECT_TRUE(other.font().bold());
    EXPECT_EQ(other.font().pointSize(), 10);
}

TEST(WidgetHelpersTest, InputTextTellsOkFromCancel)
{
    QString text = QStringLiteral("kept");
    // Queued before the call, because inputText blocks until its dialog closes; the timer fires
    // from the dialog's own event loop.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_FALSE(utlWidgets::inputText(QStringLiteral("Name?"), QStringLiteral("Box"), text));
    EXPECT_EQ(text, QStringLiteral("kept"));

    QTimer::singleShot(0, [] {
        auto *dlg = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->labelText(), QStringLiteral("Name?"));
        // OK on a cleared field still counts as OK: the result is true and the text is replaced,
        // while closing the dialog left "kept" alone.
        dlg->setTextValue(QString());
        dlg->accept();
    });
    EXPECT_TRUE(utlWidgets::inputText(QStringLiteral("Name?"), QStringLiteral("Box"), text));
    EXPECT_TRUE(text.isEmpty());
}
