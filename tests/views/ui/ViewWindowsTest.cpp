// The views' windows: the monitor renders the buffer's journal faithfully,
// copies with and without braces, shows the selection and the byte under
// the pointer; the data window follows its newest line; the sound dialog
// saves.

#include "CIniFile.h"
#include "CSender.h"
#include "TavroViews.h"
#include "frmConfigSound.h"
#include "frmData.h"
#include "frmMonitor.h"

#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QListView>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace {

// Drives the monitor, data and sound windows directly and compares what they show, copy or save
// with the views behind them. Each test builds a rig that holds the views and their INI file,
// feeds it bytes, lines or settings, and then calls the window's own methods, such as
// renderPending or followSelection, before checking the result. The monitor window is created on
// first request, so a test can set limits or add bytes before it exists.
struct WindowRig
{
    // Each rig uses the same file name, so a file already on disk is removed. This body runs after
    // the members, ini among them, have been constructed.
    WindowRig() { QFile::remove(iniPath); }

    frmMonitor *monitor()
    {
        if (!m_monitor) {
            frmMonitor::Services s;
            // Reads the rig's field at call time, so a test can switch busMode while the window is
            // open.
            s.busMode = [this] { return busMode; };
            m_monitor = std::make_unique<frmMonitor>(v.monitor, s);
        }
        return m_monitor.get();
    }
    void bytes(std::initializer_list<int> list, bool sent)
    {
        for (int b : list)
            v.monitor.monitorAppendBusByte(quint8(b), sent, false);
    }
    // What the document should show: one character per line break.
    QString expectedDocument() const
    {
        QString t = v.monitorBuffer.text();
        // The pair has to go first: replacing single carriage returns before it would turn one
        // line break into two.
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        return t;
    }

    QString iniPath = testsupport::scratchDir() + QStringLiteral("/windows.ini");
    CIniFile ini{iniPath};
    CSender broadcaster;
    TavroViews v{ini, broadcaster, testsupport::scratchDir()};
    bool busMode = true;
    // Declared last and so destroyed first, because the window uses v.monitor and its callback
    // reads busMode.
    std::unique_ptr<frmMonitor> m_monitor;
};

TEST(MonitorWindow, RenderedDocumentFollowsTheBufferThroughEveryChange)
{
    WindowRig r;
    // About 80 in 100 of the 3000 steps add a bus byte of four characters, some 9600 in total, so
    // the text runs far past this limit of 300.
    r.v.monitorSettings.maxLen = 300;
    r.v.monitorSettings.eraseLen = 37;
    r.v.monitorSettings.showStatusInMonitor = true;
    frmMonitor *m = r.monitor();
    // The fixed seed repeats the sequence from run to run, so a step number in a failure message
    // can be reproduced.
    QRandomGenerator random(7);
    for (int step = 0; step < 3000; ++step) {
        const int what = random.bounded(100);
        if (what < 80)
            r.v.monitor.monitorAppendBusByte(quint8(random.bounded(256)), random.bounded(2) == 0,
                                             random.bounded(2) == 0);
        else if (what < 90)
            r.v.monitor.monitorAppendStatus(QStringLiteral("ok"), MonitorOutput::StatusColour);
        else if (what < 97)
            r.v.monitor.monitorEchoAscii(QStringLiteral("\x02V\r\n"), random.bounded(2) == 0);
        else if (what < 98)
            r.v.monitor.clearWindow();
        else
            r.v.monitor.monitorAppendAuxByte(0xFE);
        // Rendering at about one step in ten lets several changes, sometimes a clear among them,
        // pile up and be applied in one go.
        if (random.bounded(10) == 0) {
            m->renderPending();
            ASSERT_EQ(m->txtMonitor()->toPlainText(), r.expectedDocument()) << "step " << step;
        }
    }
    m->renderPending();
    EXPECT_EQ(m->txtMonitor()->toPlainText(), r.expectedDocument());
}

TEST(MonitorWindow, ColoursOfSentAndReceivedBytes)
{
    WindowRig r;
    r.bytes({0xFD, 0xFE}, true);
    r.bytes({0xFB}, false);
    frmMonitor *m = r.monitor();
    m->renderPending();
    QTextCursor c(m->txtMonitor()->document());
    // QTextCursor::charFormat describes the character before the cursor, so position 1 tests the
    // opening brace of the sent FD, and the end of the document tests the received FB.
    c.setPosition(1);
    EXPECT_EQ(c.charFormat().foreground().color(), QColor(0, 128, 128));
    c.movePosition(QTextCursor::End);
    EXPECT_EQ(c.charFormat().foreground().color(), QColor(255, 0, 0));
}

TEST(MonitorWindow, CopyWithoutBracesInPlainAndRichText)
{
    WindowRig r;
    r.bytes({0xFD, 0x3F}, true);
    frmMonitor *m = r.monitor();
    m->copyToClipBoard(true);
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_EQ(mime->text(), "FD3F");
    EXPECT_TRUE(mime->html().contains("FD3F"));
    // Braces are escaped in HTML, so the check looks for the entity; a bare angle bracket would
    // also match the markup's own tags.
    EXPECT_FALSE(mime->html().contains("&lt;"));

    m->copyToClipBoard(false);
    // The second copy replaces the clipboard's contents, so the earlier pointer must not be used
    // again.
    mime = QApplication::clipboard()->mimeData();
    EXPECT_EQ(mime->text(), "<FD><3F>");
    EXPECT_TRUE(mime->html().contains("&lt;FD&gt;&lt;3F&gt;"));
}

TEST(MonitorWindow, SelectionCaptionCountsBytesInBusMode)
{
    WindowRig r;
    r.bytes({0xFD, 0x21, 0x11, 0x02, 0x3C, 0x7A, 0xFE}, true);
    frmMonitor *m = r.monitor();
    m->renderPending();
    QTextCursor c(m->txtMonitor()->document());
    c.setPosition(0);
    // 13 characters cover three whole bytes, 3 x 4 = 12, and the opening brace of the fourth,
    // which is not counted.
    c.setPosition(13, QTextCursor::KeepAnchor);
    m->txtMonitor()->setTextCursor(c);
    m->showSelectionInCaption();
    EXPECT_EQ(m->windowTitle(), "Monitor 13 <3>");
    r.busMode = false;
    m->showSelectionInCaption();
    EXPECT_EQ(m->windowTitle(), "Monitor 13");
    // A new cursor has no selection, which leaves the caption without a number but with its
    // trailing space.
    m->txtMonitor()->setTextCursor(QTextCursor(m->txtMonitor()->document()));
    m->showSelectionInCaption();
    EXPECT_EQ(m->windowTitle(), "Monitor ");
}

TEST(MonitorWindow, ByteUnderThePointer)
{
    WindowRig r;
    r.bytes({0xFD, 0x21, 0x11, 0x02, 0x3C, 0x7A, 0xFE}, true);
    r.bytes({0xFB, 0x11, 0x21, 0x02, 0x00, 0x12}, false);
    frmMonitor *m = r.monitor();
    m->resize(800, 300);
    m->show();
    m->renderPending();
    QPlainTextEdit *text = m->txtMonitor();
    // Gives the viewport point in the middle of one character, halfway between the caret positions
    // before and after it. It needs a character at that column, as the second caret stands one
    // further on.
    auto pointAt = [&](int block, int column) {
        QTextCursor c(text->document()->findBlockByNumber(block));
        c.setPosition(c.position() + column);
        const QRect left = text->cursorRect(c);
        c.setPosition(c.position() + 1);
        const QRect right = text->cursorRect(c);
        return QPoint((left.left() + right.left()) / 2, left.center().y());
    };
    // Column divided by four gives the byte: 5 / 4 = 1 is the destination 21, and 15 / 4 = 3 is
    // the command 02, hit on its closing brace.
    EXPECT_EQ(m->byteInfoAt(pointAt(0, 5)), "dst=21");
    EXPECT_EQ(m->byteInfoAt(pointAt(0, 15)), "cmd=version");
    // The second frame has no end byte yet and is still decoded: 22 / 4 = 5 is its last byte, 12,
    // and column 17 below falls in byte 4, the 00.
    EXPECT_EQ(m->byteInfoAt(pointAt(1, 22)), "serial# 0=12");
    m->showByteInfoInCaption(pointAt(1, 17));
    EXPECT_EQ(m->windowTitle(), "err=no error");
}

TEST(DataWindowView, FollowsTheNewestLineAndMeasuresTheWidest)
{
    WindowRig r;
    frmData window(r.v.data, &r.ini);
    for (int i = 0; i < 50; ++i)
        r.v.data.addItem(QStringLiteral("line %1").arg(i), 0);
    r.v.data.addItem(QStringLiteral("a much longer line than the others"), 0);
    // A repeated text adds no row: it raises the count on row 7, which then is the newest line and
    // the one to follow, although it is not the last.
    r.v.data.addItem(QStringLiteral("line 7"), 0);
    window.followSelection();
    EXPECT_EQ(window.List1()->currentIndex().row(), 7);
    EXPECT_EQ(r.v.data.lineText(7), "line 7 (2)");
    const QFontMetrics metrics(window.List1()->font());
    EXPECT_EQ(r.v.data.horizontalExtent(),
              metrics.horizontalAdvance(QStringLiteral("a much longer line than the others")));
    // Every row is one line of the list's font high.
    EXPECT_EQ(r.v.data.data(r.v.data.index(0), Qt::SizeHintRole).toSize().height(),
              metrics.height() + 2);
    window.copyToClipBoard();
    EXPECT_EQ(QApplication::clipboard()->text(), "line 7 (2)");
}

TEST(SoundDialog, ClearAndSave)
{
    WindowRig r;
    r.ini.WriteString("sound", "6", "ding");
    frmConfigSound dialog(r.ini, r.v.sounds);
    int row = -1;
    // Finds the row by its caption, so the test does not depend on the order of the list. If none
    // matches, row stays -1 and the assertion stops the test before item(row) is used.
    for (int i = 0; i < dialog.List1()->count(); ++i)
        if (dialog.List1()->item(i)->text().startsWith("data received"))
            row = i;
    ASSERT_GE(row, 0);
    EXPECT_EQ(dialog.List1()->item(row)->text(), "data received            ding");
    dialog.List1()->setCurrentRow(row);
    dialog.cmdClear_Click();
    EXPECT_EQ(dialog.List1()->item(row)->text(), "data received            ");
    dialog.chkSound()->setChecked(true);
    dialog.cmdSave_Click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The default "missing" tells an entry saved as empty from one that is absent.
    EXPECT_EQ(r.ini.GetString("sound", "6", "missing"), "");
    // The checked box is stored as -1, and saving also switches on the sounds object in memory.
    EXPECT_EQ(r.ini.GetNumber("Options", "Sound", 0), -1);
    EXPECT_TRUE(r.v.sounds.soundOn);
}

} // namespace
