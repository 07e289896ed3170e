/*
 * Drives a text writer against a real QTextEdit and checks what lands in its document. Most tests
 * share a fixture that binds the writer to a box 600 wide, append through the writer, then read
 * the result back as plain text, as blocks or as runs of one format. Without a batch interval an
 * append shows in the box at once; with one it waits for a flush or the timer. The last test
 * builds its own writer, because it needs one that starts without a box and later loses it.
 */
#include "cRTB.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFragment>

namespace {

struct TextRun
{
    QString text;
    QTextCharFormat format;
};

// The text of the box in runs of one format each.
QList<TextRun> runs(QTextEdit &box)
{
    QList<TextRun> out;
    // The line break before each later block becomes a run of its own, so run indexes count it:
    // "n", a break, "warning" and "m" make four runs.
    for (QTextBlock b = box.document()->begin(); b.isValid(); b = b.next()) {
        if (b != box.document()->begin())
            out.append(TextRun{QStringLiteral("\n"), b.charFormat()});
        for (auto it = b.begin(); !it.atEnd(); ++it)
            out.append(TextRun{it.fragment().text(), it.fragment().charFormat()});
    }
    return out;
}

struct RtbTest : testing::Test
{
    void SetUp() override
    {
        box.resize(600, 300);
        writer.init(&box);
    }
    // The box is declared before the writer, so it is destroyed after it and outlives it.
    QTextEdit box;
    cRTB writer;
};

} // namespace

TEST_F(RtbTest, AppendsAtTheEnd)
{
    writer.appendTabText(QStringLiteral("T"));
    EXPECT_EQ(box.toPlainText(), QStringLiteral("\tT"));
    // A tab follows every item, the last included, whereas appendTexte joins its items with
    // nothing between: hence "c\t" before the break and "x12" after it.
    writer.appendTexteTab({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    writer.appendCrLfText(QStringLiteral("x"));
    writer.appendTexte({QStringLiteral("1"), QStringLiteral("2")});
    writer.appendCrlf();
    writer.appendTab();
    EXPECT_EQ(box.toPlainText(), QStringLiteral("\tTa\tb\tc\t\nx12\n\t"));
    EXPECT_EQ(box.document()->blockCount(), 3);
    // The caret follows the text.
    EXPECT_TRUE(box.textCursor().atEnd());
}

TEST_F(RtbTest, BackgroundColourCoversOnlyTheTextAfterTheTab)
{
    writer.appendText(QStringLiteral("a"));
    // The lowest byte of the colour is red and the highest blue: 0x00FFFF gives red 255, green
    // 255, blue 0. The tab keeps the plain format, so it merges with the "a" before it into one
    // run.
    writer.appendTabTextB(QStringLiteral("warn"), 0x00FFFF); // yellow
    writer.appendText(QStringLiteral("b"));
    const QList<TextRun> r = runs(box);
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0].text, QStringLiteral("a\t"));
    EXPECT_FALSE(r[0].format.hasProperty(QTextFormat::BackgroundBrush));
    EXPECT_EQ(r[1].text, QStringLiteral("warn"));
    EXPECT_EQ(r[1].format.background().color(), QColor(255, 255, 0));
    EXPECT_FALSE(r[2].format.hasProperty(QTextFormat::BackgroundBrush));

    writer.Clear();
    // Colour 0 sets no background at all, rather than a black one.
    writer.appendTextB(QStringLiteral("plain"), 0);
    writer.appendTextB(QStringLiteral("blue"), 0xFF0000);
    writer.appendText(QStringLiteral("after"));
    const QList<TextRun> r2 = runs(box);
    ASSERT_EQ(r2.size(), 3);
    EXPECT_FALSE(r2[0].format.hasProperty(QTextFormat::BackgroundBrush));
    EXPECT_EQ(r2[1].format.background().color(), QColor(0, 0, 255));
    EXPECT_FALSE(r2[2].format.hasProperty(QTextFormat::BackgroundBrush));
}

TEST_F(RtbTest, HighlightIsBoldRedAndRestoresTheState)
{
    writer.appendText(QStringLiteral("n"));
    writer.appendCrLfTextH(QStringLiteral("warning"));
    EXPECT_FALSE(writer.hiLite());
    writer.appendText(QStringLiteral("m"));
    const QList<TextRun> r = runs(box);
    ASSERT_EQ(r.size(), 4);
    EXPECT_EQ(r[2].text, QStringLiteral("warning"));
    EXPECT_EQ(r[2].format.fontWeight(), QFont::Bold);
    EXPECT_EQ(r[2].format.foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(r[3].format.fontWeight(), QFont::Normal);
    EXPECT_EQ(r[3].format.foreground().color(), box.palette().color(QPalette::Text));

    // Highlighting left on by the caller must not survive Clear.
    writer.setHiLite(true);
    writer.Clear();
    EXPECT_FALSE(writer.hiLite());
    writer.appendText(QStringLiteral("x"));
    EXPECT_EQ(runs(box)[0].format.fontWeight(), QFont::Normal);
    EXPECT_TRUE(box.toPlainText() == QStringLiteral("x"));
}

TEST_F(RtbTest, TabStopsLieEvenlyAcrossTheBox)
{
    writer.setTabStops(6);
    writer.appendTexteTab({QStringLiteral("a"), QStringLiteral("b")});
    writer.appendCrLfText(QStringLiteral("row"));
    const QTextBlock last = box.document()->lastBlock();
    const QList<QTextOption::Tab> tabs = last.blockFormat().tabPositions();
    ASSERT_EQ(tabs.size(), 6);
    // Six stops over a width of 600 lie 100 apart, from 0 to 500.
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(tabs[i].position, 100.0 * i);
    writer.setTabStops(0); // sets nothing
    EXPECT_EQ(box.document()->lastBlock().blockFormat().tabPositions().size(), 6);

    // A window lays its stops once and redraws the table after each Clear.
    writer.Clear();
    writer.appendTexteTab({QStringLiteral("a"), QStringLiteral("b")});
    writer.appendCrLfText(QStringLiteral("row"));
    // Every block is checked, since the first comes from Clear and the second from the line break.
    for (QTextBlock b = box.document()->begin(); b.isValid(); b = b.next())
        EXPECT_EQ(b.blockFormat().tabPositions().size(), 6);
}

TEST_F(RtbTest, BatchedAppendsWaitForTheFlushAndTheCapDropsTheOldest)
{
    writer.setBatchInterval(50);
    writer.setMaximumLines(100);
    for (int i = 0; i < 1000; ++i)
        writer.appendCrLfText(QStringLiteral("line %1").arg(i));
    EXPECT_TRUE(box.toPlainText().isEmpty());
    writer.flush();
    // The oldest go a tenth of the cap at a time.
    EXPECT_EQ(box.document()->blockCount(), 90);
    EXPECT_EQ(box.document()->lastBlock().text(), QStringLiteral("line 999"));
    EXPECT_EQ(box.document()->firstBlock().text(), QStringLiteral("line 910"));

    // The timer writes what was collected.
    writer.appendCrLfText(QStringLiteral("late"));
    // No flush is called here, so the text can only arrive while the wait lets events run.
    EXPECT_EQ(
        waitUntil([&] { return box.document()->lastBlock().text() == QStringLiteral("late"); },
                  2000),
        WaitResult::Satisfied);
    EXPECT_EQ(box.document()->lastBlock().text(), QStringLiteral("late"));
}

TEST_F(RtbTest, UnbatchedAppendsNeverExceedTheCap)
{
    writer.setMaximumLines(50);
    int most = 0;
    for (int i = 0; i < 300; ++i) {
        writer.appendCrlf();
        writer.appendTextB(QStringLiteral("line %1").arg(i), 0xFF00);
        most = qMax(most, box.document()->blockCount());
    }
    EXPECT_EQ(most, 50);
    // A trim takes a tenth of the cap, here 5, so the count moves between 45 and 50.
    EXPECT_GE(box.document()->blockCount(), 45);
    EXPECT_EQ(box.document()->lastBlock().text(), QStringLiteral("line 299"));
}

TEST(cRTBTest, WriterWithoutABoxOrWithAGoneOneDoesNothing)
{
    cRTB writer;
    writer.appendText(QStringLiteral("x")); // no box: kept nowhere
    auto *box = new QTextEdit;
    writer.init(box);
    EXPECT_TRUE(box->toPlainText().isEmpty());
    writer.setBatchInterval(1000);
    writer.appendText(QStringLiteral("pending"));
    EXPECT_TRUE(box->toPlainText().isEmpty()); // still batched
    // The box goes while "pending" is still unwritten, so the later flush must neither reach the
    // deleted box nor keep the text for the next one.
    delete box;
    EXPECT_EQ(writer.box(), nullptr);
    writer.flush();
    writer.appendText(QStringLiteral("y"));

    // Nothing written while there was no box turns up in the next one.
    QTextEdit next;
    writer.init(&next);
    // The interval of 1000 still applies, so without this flush an empty box would not show that
    // the old text is gone.
    writer.flush();
    EXPECT_TRUE(next.toPlainText().isEmpty());
    writer.appendText(QStringLiteral("z"));
    writer.flush();
    EXPECT_EQ(next.toPlainText(), QStringLiteral("z"));
}
