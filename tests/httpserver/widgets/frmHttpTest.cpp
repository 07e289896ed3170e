#include "frmHttp.h"
#include "DeliveredWait.h"
#include "MsgBox.h"
#include "TestSupport.h"
#include "WaitUntil.h"
#include "modWinsock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

frmHttp::Setup setupFor(QStringList &boxes, int &answer, QStringList &written)
{
    frmHttp::Setup setup;
    setup.rootFolder = testsupport::freshDir(QStringLiteral("http-window"));
    setup.port = 0;
    setup.writeLog = true;
    setup.presenter = [&boxes, &answer](const QString &text, const QString &title, int) {
        boxes << title + u'|' + text;
        return answer;
    };
    setup.appendToLogFile = [&written](const QString &path, const QString &text) {
        written << path.section(u'/', -1) + u'|' + text;
    };
    return setup;
}

TEST(frmHttpTest, ListensShowsItsStateAndAsksBeforeClosing)
{
    QStringList boxes, written;
    int answer = MsgBox::No;
    frmHttp window(setupFor(boxes, answer, written));
    window.show();
    EXPECT_EQ(window.server().socketState(), modWinsock::Listening);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tavro-HTTP(0/127.0.0.1):(2)Listening"));

    // No (and Cancel) keep the server; Yes closes it.
    window.close();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.server().socketState(), modWinsock::Listening);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], QStringLiteral("Tavro : Confirm closing HTTP-Server|To reopen this window "
                                       "you have to restart Tavro.\r\nClose anyway ?"));
    answer = MsgBox::Yes;
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.server().socketState(), modWinsock::Closed);
}

TEST(frmHttpTest, EventLogIsCutAndWrittenToItsFile)
{
    QStringList boxes, written;
    int answer = MsgBox::Yes;
    frmHttp window(setupFor(boxes, answer, written));
    emit window.server().logEntry(QStringLiteral("Start reply"), QString(),
                                  QStringLiteral("/index.html"));
    EXPECT_EQ(written, (QStringList{"httplog.txt|Start reply", "httplog.txt|/index.html"}));
    const QString big(frmHttp::MaxLogChars + 10, u'x');
    emit window.server().logEntry(big, QString(), QString());
    emit window.server().logEntry(QStringLiteral("next"), QString(), QString());
    const QString text = window.txtLog()->toPlainText();
    EXPECT_LT(text.size(), frmHttp::MaxLogChars);
    EXPECT_TRUE(text.endsWith(QStringLiteral("next\n")) || text.endsWith(QStringLiteral("next")));
    window.closeFromProgram();
    EXPECT_EQ(boxes.size(), 0);
}

// Counts the paint events of a widget.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

TEST(frmHttpTest, EventLogKeepsNoUndoHistoryAndRepaintsOncePerPass)
{
    QStringList boxes, written;
    int answer = MsgBox::Yes;
    frmHttp::Setup setup = setupFor(boxes, answer, written);
    setup.writeLog = false;
    frmHttp window(setup);
    window.show();
    PaintCounter counter;
    window.txtLog()->viewport()->installEventFilter(&counter);
    // The log's first drawing comes once the platform has exposed the
    // window, which can take more than one turn of events.
    ASSERT_TRUE(testsupport::DeliveredWait::until([&] { return counter.paints > 0; }));
    QCoreApplication::processEvents();
    counter.paints = 0;

    // Entries as a busy server logs them, the events running in between.
    constexpr int kEntries = 200;
    QElapsedTimer elapsed;
    elapsed.start();
    for (int i = 0; i < kEntries; ++i) {
        emit window.server().logEntry(QStringLiteral("Connection from 127.0.0.1"),
                                      QStringLiteral("GET /index.html"),
                                      QStringLiteral("Reply sent"));
        QCoreApplication::processEvents();
    }
    // The log is drawn on its passes alone, not as an entry comes (the first
    // entry after a pass included). A pass comes once an interval has gone
    // since that entry, less the 5 % a coarse timer may fire early.
    const qint64 passes = elapsed.elapsed() * 100 / (frmHttp::RenderIntervalMs * 95);
    EXPECT_LE(counter.paints, passes);
    // Every entry is in the document at once; none leaves an undo step.
    EXPECT_TRUE(window.txtLog()->toPlainText().endsWith(QStringLiteral("Reply sent\n")) ||
                window.txtLog()->toPlainText().endsWith(QStringLiteral("Reply sent")));
    EXPECT_EQ(window.txtLog()->document()->availableUndoSteps(), 0);
    // The view catches up on its next pass.
    ASSERT_EQ(waitUntil([&] { return counter.paints > 0; }, 5000), WaitResult::Satisfied);
    window.closeFromProgram();
}

} // namespace
