/*
 * Drives the byte entry widget with key events and direct calls, then reads back cell texts,
 * bytes, focus and open state. The fixture cases share a four-cell widget in an active window,
 * because typing and focus moves need one. The cases after them build their own widgets to look at
 * defaults, stored properties and enabling from a fresh state. Much of it concerns how two
 * settings combine: Enabled for the widget as a whole and CountEnabled for how many leading cells
 * are open. One case checks the height of the separator line widget.
 */
#include "ucByteEingabe.h"
#include "mox.h"
#include "uc3DLinie.h"
#include "utlWidgets.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QTest>

namespace {

class ByteEntry : public testing::Test
{
protected:
    void SetUp() override
    {
        m_uc = new ucByteEingabe(&m_host);
        m_uc->setCount(4);
        m_uc->setShowAscii(true);
        m_uc->setEnabled(true);
        m_host.resize(400, 200);
        m_host.show();
        // Keyboard focus is only given inside the active window, so the setup waits for
        // activation; the hasFocus() checks would fail without it.
        QApplication::setActiveWindow(&m_host);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_host));
    }

    // Focus into a cell as the operator does (its text gets selected).
    void focus(QLineEdit *cell)
    {
        // QLineEdit selects its text by itself on Tab focus but not on mouse focus, so the
        // selection asserted below has to come from the widget.
        cell->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        ASSERT_TRUE(cell->hasFocus());
        // With the old text selected, the first key replaces it instead of being added to it.
        ASSERT_EQ(cell->selectedText(), cell->text());
    }

    QWidget m_host;
    // A child of m_host, which deletes it.
    ucByteEingabe *m_uc = nullptr;
};

} // namespace

TEST_F(ByteEntry, TypingTwoDigitsFillsTheCellShowsTheCharacterAndMovesOn)
{
    focus(m_uc->TextHex(0));
    // 0x41 is 'A'. The second digit completes the cell, and that moves the focus to the next hex
    // cell.
    QTest::keyClicks(m_uc->TextHex(0), QStringLiteral("41"));
    EXPECT_EQ(m_uc->TextHex(0)->text(), QStringLiteral("41"));
    EXPECT_EQ(m_uc->TextAscii(0)->text(), QStringLiteral("A"));
    EXPECT_TRUE(m_uc->TextHex(1)->hasFocus());
}

TEST_F(ByteEntry, HexCellsTakeOnlyHexDigitsInCapitals)
{
    focus(m_uc->TextHex(0));
    // The cell's text is selected, so an accepted key would have replaced the "00".
    QTest::keyClick(m_uc->TextHex(0), Qt::Key_G, Qt::NoModifier);
    EXPECT_EQ(m_uc->TextHex(0)->text(), QStringLiteral("00")); // nothing entered
    // One digit does not complete the cell, so the focus stays.
    QTest::keyClicks(m_uc->TextHex(0), QStringLiteral("b"));
    EXPECT_EQ(m_uc->TextHex(0)->text(), QStringLiteral("B"));
    EXPECT_TRUE(m_uc->TextHex(0)->hasFocus());
    // A single digit counts as its value, an empty cell as 0.
    m_uc->TextHex(1)->clear();
    // Cuts GetBytes() to the two cells prepared here: "B" gives 0B and the empty cell 00.
    m_uc->setCountEnabled(2);
    EXPECT_EQ(m_uc->GetBytes(), QByteArray::fromHex("0B00"));
}

TEST_F(ByteEntry, TypingACharacterSetsTheHexCellAndMovesOn)
{
    focus(m_uc->TextAscii(0));
    // 'z' is 0x7A; one character completes a character cell, so the focus moves on at once.
    QTest::keyClicks(m_uc->TextAscii(0), QStringLiteral("z"));
    EXPECT_EQ(m_uc->TextHex(0)->text(), QStringLiteral("7A"));
    EXPECT_EQ(m_uc->TextAscii(0)->text(), QStringLiteral("z"));
    EXPECT_TRUE(m_uc->TextAscii(1)->hasFocus());

    focus(m_uc->TextAscii(0));
    // Deletes the selected character; an emptied character cell sets its hex cell to 00.
    QTest::keyClick(m_uc->TextAscii(0), Qt::Key_Backspace);
    EXPECT_EQ(m_uc->TextHex(0)->text(), QStringLiteral("00"));
}

TEST_F(ByteEntry, LetBytesAndGetBytesRoundTripEveryByteValue)
{
    m_uc->setColumns(16);
    m_uc->setCount(256);
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    m_uc->LetBytes(all);
    EXPECT_EQ(m_uc->GetBytes(), all);
    for (int b = 0; b < 256; ++b) {
        ASSERT_EQ(m_uc->TextHex(b)->text(), mox::hex2(static_cast<qint16>(b)));
        // What a character cell shows reads back as the same byte.
        ASSERT_EQ(m_uc->TextAscii(b)->text(), ucByteEingabe::displayOf(static_cast<quint8>(b)));
        // QLineEdit reports no text change when the same text is set again, so the cell is emptied
        // first; otherwise the second setText() would not exercise the way back from character to
        // byte.
        m_uc->TextAscii(b)->setText(QString());
        m_uc->TextAscii(b)->setText(ucByteEingabe::displayOf(static_cast<quint8>(b)));
    }
    const QByteArray back = m_uc->GetBytes();
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(quint8(back[b]), b);
}

TEST_F(ByteEntry, LetBytesFillsOnlyExistingCells)
{
    // EE marks every cell, so a cell that LetBytes() leaves alone can be recognised.
    m_uc->Clear(QStringLiteral("EE"));
    m_uc->LetBytes(QByteArray::fromHex("010203"));
    EXPECT_EQ(m_uc->GetBytes(), QByteArray::fromHex("010203EE"));
    // Six bytes for four cells: A5 and A6 are dropped and the cell count stays.
    m_uc->LetBytes(QByteArray::fromHex("A1A2A3A4A5A6"));
    EXPECT_EQ(m_uc->GetBytes(), QByteArray::fromHex("A1A2A3A4"));
    m_uc->LetBytes(QByteArray());
    EXPECT_EQ(m_uc->GetBytes(), QByteArray::fromHex("A1A2A3A4"));
}

TEST_F(ByteEntry, CountEnabledLimitsTheBytesAndGreysTheRest)
{
    m_uc->setCountEnabled(2);
    EXPECT_EQ(m_uc->GetBytes().size(), 2);
    const QColor grey = m_uc->palette().color(QPalette::Disabled, QPalette::Text);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m_uc->TextHex(i)->isEnabled(), i < 2) << i;
        EXPECT_EQ(m_uc->TextAscii(i)->isEnabled(), i < 2) << i;
    }
    // A closed cell takes the palette's disabled text colour as its background.
    EXPECT_EQ(m_uc->TextHex(3)->palette().color(QPalette::Base), grey);

    m_uc->setEnabled(false);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(m_uc->TextHex(i)->isEnabled());
    // Switching on again restores the limit of two rather than opening all four cells.
    m_uc->setEnabled(true);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m_uc->TextHex(i)->isEnabled(), i < 2) << i;
}

TEST_F(ByteEntry, GrowingCopiesCellZeroWithoutReapplyingTheOpenState)
{
    m_uc->setCountEnabled(2);
    m_uc->TextHex(0)->setText(QStringLiteral("5A"));
    // Growing raises CountEnabled to the new count, while the new cells 4 to 7 copy text and open
    // state from cell 0. Cell 2, closed before, stays closed.
    m_uc->setCount(8);
    EXPECT_EQ(m_uc->CountEnabled(), 8);
    for (int i = 4; i < 8; ++i) {
        EXPECT_EQ(m_uc->TextHex(i)->text(), QStringLiteral("5A"));
        EXPECT_TRUE(m_uc->TextHex(i)->isEnabled()); // as cell 0
        EXPECT_EQ(m_uc->TextAscii(i)->text(), QStringLiteral("Z"));
    }
    EXPECT_FALSE(m_uc->TextHex(2)->isEnabled());
    m_uc->setCount(0); // never below one cell
    EXPECT_EQ(m_uc->Count(), 1);
}

TEST_F(ByteEntry, LayoutPutsTheCharacterGridOneCellRightOfAFullRow)
{
    m_uc->setColumns(16);
    m_uc->setCount(64);
    const int w = m_uc->TextHex(0)->width();
    const int h = m_uc->TextHex(0)->height();
    EXPECT_EQ(w, 22); // 330 twips
    // With 16 columns, cell 63 lies in row 3, column 15.
    EXPECT_EQ(m_uc->TextHex(63)->pos(), QPoint(15 * w, 3 * h));
    // 16 hex columns and one cell of gap: 17 * 22 = 374 pixels, which is 5610 twips at 15 twips
    // per pixel.
    EXPECT_EQ(m_uc->TextAscii(0)->x(), 17 * w); // 5610 twips
    EXPECT_EQ(m_uc->TextAscii(17)->pos(), QPoint(17 * w + m_uc->TextAscii(0)->width(), h));
    m_uc->setShowAscii(false);
    EXPECT_TRUE(m_uc->TextAscii(5)->isHidden());
}

TEST(ucByteEingabeTest, StoredPropertiesHaveTheirDefaults)
{
    ucByteEingabe fresh;
    EXPECT_EQ(fresh.Count(), 1);
    EXPECT_EQ(fresh.Columns(), 8);
    EXPECT_FALSE(fresh.Enabled());
    EXPECT_EQ(fresh.CountEnabled(), 1);

    ucByteEingabe loaded;
    // Keys missing from the map take their defaults, here Columns and ShowAscii.
    loaded.ReadProperties({{QStringLiteral("Count"), 12}, {QStringLiteral("Enabled"), true}});
    EXPECT_EQ(loaded.Count(), 12);
    EXPECT_EQ(loaded.Columns(), 8);
    EXPECT_TRUE(loaded.Enabled());
    EXPECT_FALSE(loaded.ShowAscii());
    EXPECT_TRUE(loaded.TextHex(11)->isEnabled());
    const QVariantMap stored = loaded.WriteProperties();
    EXPECT_EQ(stored.value(QStringLiteral("Count")).toInt(), 12);
    EXPECT_FALSE(stored.contains(QStringLiteral("CountEnabled")));
}

TEST(ucByteEingabeTest, CountEnabledOpensCellsWhateverEnabledHolds)
{
    QWidget host;
    auto *uc = new ucByteEingabe(&host);
    uc->setCount(4);
    host.show();
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(uc->TextHex(i)->isEnabled()) << i;
    // A host that never touches Enabled opens its cells with CountEnabled.
    uc->setCountEnabled(2);
    EXPECT_FALSE(uc->Enabled());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(uc->TextHex(i)->isEnabled(), i < 2) << i;
        EXPECT_EQ(uc->TextAscii(i)->isEnabled(), i < 2) << i;
    }
    // Enabled is already false here, yet the call still has to close the cells that CountEnabled
    // opened.
    uc->setEnabled(false);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(uc->TextHex(i)->isEnabled()) << i;
    uc->setEnabled(true);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(uc->TextHex(i)->isEnabled(), i < 2) << i;
}

TEST(uc3DLinieTest, IsTwoPixelsHighOnceResized)
{
    QWidget host;
    uc3DLinie line(&host);
    host.show();
    // The host is visible, so the resize event arrives within this call; Qt holds it back for
    // hidden widgets.
    line.setGeometry(0, 0, 300, 27); // 400 twips
    EXPECT_EQ(line.height(), 2);
}

TEST(ucByteEingabeTest, GenericEnablingReachesTheEnabledProperty)
{
    QWidget window;
    auto *frame = new QGroupBox(&window);
    auto *uc = new ucByteEingabe(frame);
    uc->setCount(4);
    uc->setCountEnabled(2);
    uc->setEnabled(false);
    window.show();

    // isEnabled() also takes the parents into account, so this counts the cells that can really be
    // used.
    const auto openCells = [uc] {
        int n = 0;
        for (int i = 0; i < uc->Count(); ++i)
            n += uc->TextHex(i)->isEnabled() ? 1 : 0;
        return n;
    };
    utlWidgets::enableFrame(frame, &window, true);
    EXPECT_TRUE(uc->Enabled());
    EXPECT_EQ(openCells(), 2);
    utlWidgets::enableFrame(frame, &window, false);
    EXPECT_FALSE(uc->Enabled());
    utlWidgets::enableFrame(frame, &window, true);
    EXPECT_TRUE(uc->Enabled());
    EXPECT_EQ(openCells(), 2);

    // Through a plain QWidget pointer: Enabled follows the widget's own switch.
    QWidget *asWidget = uc;
    // QWidget::setEnabled() is not virtual, so a call through the base pointer bypasses a
    // setEnabled() of the derived class; the property has to follow the widget's state change
    // instead.
    asWidget->setEnabled(false);
    EXPECT_FALSE(uc->Enabled());
    EXPECT_EQ(openCells(), 0);
    asWidget->setEnabled(true);
    EXPECT_TRUE(uc->Enabled());
    EXPECT_EQ(openCells(), 2);
    asWidget->setEnabled(false);
    uc->setEnabled(true); // the property turns the widget on again
    EXPECT_TRUE(uc->isEnabled());
    EXPECT_EQ(openCells(), 2);

    // A container switched off closes the cells but leaves Enabled alone.
    frame->setEnabled(false);
    // A child's isEnabled() turns false with its parent, so Enabled cannot simply mirror
    // isEnabled().
    EXPECT_TRUE(uc->Enabled());
    frame->setEnabled(true);
    EXPECT_EQ(openCells(), 2);
}
