// The HTML view in a real browser (QtWebEngine, offscreen, sandbox off): a
// configuration page loads from the loopback server, "Apply Changes" clicked
// through JavaScript posts the exact text/plain lines into the model, Enter
// posts the hidden first button, and requests without the run's secret are
// refused.

#include "CDeviceConfig.h"
#include "CHmView.h"
#include "CHtmlWriter.h"
#include "CPageServer.h"
#include "CPageStore.h"
#include "CProgramPages.h"
#include "DescProgramBuilder.h"
#include "EventWait.h"
#include "FakeTransact.h"
#include "TestSupport.h"

#include "BrowserScript.h"
#include "BrowserTestSetUp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace descprogram;

namespace {

// An upper limit only: the waits end as soon as their signal or condition comes.
constexpr int LoadTimeoutMs = 60000;

// Builds a device description with one page: the number "Speed", a 16-bit value with the high byte
// first in area 0x10, and the check box "Enable" on area 0x11. In the page they are the controls
// v1 and v2. The title contains markup on purpose, so that the tests can tell whether it reaches
// the browser as text.
DescProgramBuilder program()
{
    DescProgramBuilder b;
    b.title = "Dev <script>alert(1)</script>";
    b.areas = {{0x10, 0, 0, 2}, {0x11, 0, 3, 1}};
    b.bindings = {{0, BindArea | BindingMsbFirst, 0, 16}, {1, BindArea, 0, 1}};
    // Shared by page() and endPage(), which enclose the page's fields; the calls that add fields
    // have to stand between the two.
    std::size_t at = 0;
    b.page(KindPage, "Main", at);
    b.number(KindNumber, 5, 0, "Speed", 0, 1000);
    b.op(KindCheckbox).u16(1).str("Enable");
    b.endPage(at);
    return b;
}

// A model, a fake device and the real view, connected as the tests need them. The constructor only
// prepares them and loads no page; a test that needs the device's page calls buildAndShow() first.
struct Browser
{
    Browser()
        : view(model, store, html)
    {
        model.SetHtmlWriter(&html);
        model.SetTransact(&device);
        const auto bytes = program().build();
        // The program is added under the same name, "DEV", that the record below gives as its
        // description.
        model.programs().Add(1, "DEV", 0, 2)->SetData(bytes.data(), bytes.size());
        record.serialNumber = 9;
        record.deviceType = 0x22;
        record.configId = 0x12345678;
        record.descriptionId = "DEV";
        record.portName = "COM1";
        // 0x0064 is 100, the value first shown in v1, and the 1 in area 0x11 makes the check box
        // start checked.
        device.areas = {{0x10, {0x00, 0x64}}, {0x11, {1}}};
        view.resize(800, 600);
        view.show();
        // The page job, as the worker would run it.
        view.SetActionHandler([this](unsigned action, const std::string &text) {
            // The call is only recorded and no page is built. After a post the view therefore
            // stays on the waiting page until the test builds the next page and shows it.
            actions.push_back(action);
            texts.push_back(text);
        });
    }

    // Selects the device, builds page A and shows it. Returns false if the build fails, no load
    // ends in time, or the first load to end reports failure.
    bool buildAndShow()
    {
        {
            // The inner block releases the lock before the wait below, which runs the event loop
            // and with it the view's and the server's handlers on this thread.
            ModelLockGuard lock(model.lock());
            if (!model.SelectDevice(&record) || !model.ApplyAndBuildPage(CHmView::PageA))
                return false;
        }
        // The spy must exist before the load is started, or it could miss the signal.
        QSignalSpy loaded(view.browser(), &QWebEngineView::loadFinished);
        view.ShowPage(CHmView::PageA);
        return loaded.wait(LoadTimeoutMs) && loaded.first().first().toBool();
    }

    // Gives an invalid value if the document is replaced before it answers. Its toString() is
    // empty, so a comparison with an expected text fails instead of matching by chance.
    QVariant js(const QString &script)
    {
        return browsertest::runScript(view.browser()->page(), script, LoadTimeoutMs);
    }

    // The order of these members matters: html is given the store, and the view is constructed
    // from model, store and html, so they have to be declared before it. Destruction runs the
    // other way round and removes the view first.
    CPageStore store;
    CHtmlWriter html{&store};
    CDeviceConfig model;
    FakeTransact device;
    CfgDevice record;
    CHmView view;
    std::vector<unsigned> actions;
    std::vector<std::string> texts;
};

} // namespace

TEST(HmView, ApplyChangesPostsTheExactLinesAndTheModelWritesThem)
{
    ASSERT_TRUE(browserSetUp);
    Browser b;
    ASSERT_TRUE(b.buildAndShow());
    EXPECT_EQ(b.js("document.getElementsByName('v1')[0].value").toString(), "100");
    // The device's title arrives as text, never as markup.
    EXPECT_EQ(b.js("document.getElementsByTagName('script').length").toInt(), 1);
    // The comparison is made in the page because a DOM element has no useful form as a script
    // result; 0 means that the element exists.
    EXPECT_EQ(b.js("document.getElementById('hdf1') ? 0 : 1").toInt(), 0);
    // textContent returns the characters after the browser has parsed them. The angle brackets
    // come back unchanged, while the count above shows that no script element was made from them.
    EXPECT_EQ(b.js("document.querySelector('th').textContent").toString(),
              "Dev <script>alert(1)</script>");

    // Made before the click, because the post can arrive while js() still runs the event loop.
    QSignalSpy posted(&b.view.server(), &CPageServer::postReceived);
    // Value and click go in one script, so no load can come between them. The final 1 gives the
    // script a plain result; it is not used, since the click may replace the page before the
    // answer arrives.
    b.js("document.getElementsByName('v1')[0].value = '400';"
         "document.getElementsByName('b1')[0].click(); 1");
    // The count is tested first: QSignalSpy::wait() waits for a further signal and would time out
    // if the post had already come.
    ASSERT_TRUE(posted.count() || posted.wait(LoadTimeoutMs));
    // The page serial comes first, then the fields in page order, then the button that was
    // clicked. The hidden button p0 must be absent, as a form sends only the button that submitted
    // it.
    const QByteArray expected = "s1=" + QByteArray::number(b.model.pageSerial()) +
                                "\r\nv1=400\r\nv2=1\r\nb1=Apply Changes\r\n";
    EXPECT_EQ(posted.first().at(1).toByteArray(), expected);
    EXPECT_EQ(posted.first().at(0).toUrl(), b.view.PageUrl(CHmView::PageA));
    ASSERT_EQ(b.actions, std::vector<unsigned>{0});
    EXPECT_TRUE(b.model.applyAllowed());
    EXPECT_EQ(b.view.browser()->url(), b.view.PageUrl(CHmView::PageB)) << "the waiting page";

    // The page job: writes the modified area and shows page A again.
    b.device.requests.clear();
    {
        ModelLockGuard lock(b.model.lock());
        ASSERT_TRUE(b.model.ApplyAndBuildPage(CHmView::PageA));
    }
    // The second byte is the area, 0x10, and the last two are the new value with the high byte
    // first: 0x0190 is 400. The unchanged check box area is not what is written first.
    EXPECT_EQ(b.device.requests.at(0), "09 10 38 01 90");
    // (The waiting page may still be loading: the page is read after each
    // load.)
    testsupport::EventWait wait;
    // Declared after `wait` because its callbacks hold a reference to it; it is then destroyed
    // first, and no late timer can reach a wait that is gone.
    browsertest::LoadFollowUp loads(b.view.browser(), wait);
    // Reads the field again after each event the wait is told of. An answer lost to a page change
    // compares unequal, so the wait simply goes on.
    const auto shows = [&](const char *value) {
        return wait.until(
            [&] { return b.js("document.getElementsByName('v1')[0].value").toString() == value; },
            LoadTimeoutMs);
    };
    b.view.ShowPage(CHmView::PageA);
    EXPECT_TRUE(shows("400"));

    // The same URL again reloads the rewritten page.
    {
        ModelLockGuard lock(b.model.lock());
        // The device now holds 0x0007 and the model still has 400. With the first byte of the
        // record's image cleared, the build has to bring in the device's value, and the page shows
        // 7.
        b.device.areas[0x10] = {0x00, 0x07};
        b.record.image[0] = 0;
        ASSERT_TRUE(b.model.BuildPage(CHmView::PageA, false));
    }
    b.view.ShowPage(CHmView::PageA);
    EXPECT_TRUE(shows("7"));
}

// A browser submits a form on Enter through its first submit button. The page has a hidden one in
// front, so that Enter is not taken for a click on a visible button.
TEST(HmView, EnterPostsTheHiddenFirstButton)
{
    Browser b;
    ASSERT_TRUE(b.buildAndShow());
    QSignalSpy posted(&b.view.server(), &CPageServer::postReceived);
    // Only focus and value are set here. The key has to come as a real key event, since a
    // script-made one would not submit the form.
    b.js("var f = document.getElementsByName('v1')[0]; f.focus(); f.value = '5'; 1");
    b.view.browser()->setFocus();
    // QWebEngineView passes its focus to an inner widget that handles the keys; a key sent to the
    // view itself might not reach the page.
    QWidget *target =
        b.view.browser()->focusProxy() ? b.view.browser()->focusProxy() : b.view.browser();
    QTest::keyClick(target, Qt::Key_Return);
    ASSERT_TRUE(posted.count() || posted.wait(LoadTimeoutMs));
    const QByteArray body = posted.first().at(1).toByteArray();
    // p0 stands before the fields because the hidden button comes first in the form, and b1 is
    // missing because "Apply Changes" was not used.
    EXPECT_EQ(body,
              "s1=" + QByteArray::number(b.model.pageSerial()) + "\r\np0=Ok\r\nv1=5\r\nv2=1\r\n");
    EXPECT_EQ(b.actions, std::vector<unsigned>{0});
    EXPECT_EQ(b.model.pageRequest(), 0u);
}

TEST(HmView, ServerRefusesRequestsWithoutTheSecret)
{
    CPageStore store;
    store.Put("pagea.htm", "<b>x</b>");
    CPageServer server(store);
    ASSERT_TRUE(server.Listen());
    const QByteArray secret = server.secret().toLatin1();
    // The wrong secret in the table has the same 32 characters in length, so it is refused for its
    // content and not for its size.
    EXPECT_EQ(secret.size(), 32);
    struct Case
    {
        const char *what;
        QByteArray request;
        int status;
    };
    // The requests are raw bytes, because a browser or HTTP library would tidy up the ".." path
    // and could not send garbage or two lengths. The oversized post carries no body: the announced
    // length alone must bring the 413. Long heads have 17 * 1024 = 17408 bytes of filler against a
    // limit of 16384, and the one without a blank line must be answered without waiting for the
    // rest.
    const std::vector<Case> cases = {
        {"page with the secret", "GET /" + secret + "/pagea.htm HTTP/1.1\r\nHost: x\r\n\r\n", 200},
        {"no secret", "GET /pagea.htm HTTP/1.1\r\n\r\n", 403},
        {"wrong secret", "GET /" + QByteArray(32, 'a') + "/pagea.htm HTTP/1.1\r\n\r\n", 403},
        {"secret as a prefix", "GET /" + secret + "x/pagea.htm HTTP/1.1\r\n\r\n", 403},
        {"post without the secret", "POST /pagea.htm HTTP/1.1\r\nContent-Length: 5\r\n\r\nb1=x\n",
         403},
        {"resource", "GET /" + secret + "/stelvane.js HTTP/1.1\r\n\r\n", 200},
        {"unknown page", "GET /" + secret + "/other.htm HTTP/1.1\r\n\r\n", 404},
        {"include folder outside the known names",
         "GET /" + secret + "/htmlincl/../../etc/passwd HTTP/1.1\r\n\r\n", 404},
        {"too large a post",
         "POST /" + secret + "/pagea.htm HTTP/1.1\r\nContent-Length: 9999999\r\n\r\n", 413},
        {"post without a length", "POST /" + secret + "/pagea.htm HTTP/1.1\r\n\r\n", 400},
        {"garbage", "hello\r\n\r\n", 400},
        {"two lengths",
         "POST /" + secret +
             "/pagea.htm HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 4\r\n\r\nb1=x\n",
         400},
        {"post to a page the store does not hold",
         "POST /" + secret + "/zz.htm HTTP/1.1\r\nContent-Length: 5\r\n\r\nb1=x\n", 404},
        {"head beyond 16 KiB without its end",
         "GET /" + secret + "/pagea.htm HTTP/1.1\r\nX-Long: " + QByteArray(17 * 1024, 'a'), 400},
        {"head beyond 16 KiB",
         "GET /" + secret + "/pagea.htm HTTP/1.1\r\nX-Long: " + QByteArray(17 * 1024, 'a') +
             "\r\n\r\n",
         400},
    };
    // One spy covers all cases. None of them is an acceptable post, so a single signal would mean
    // that a refused body was passed on.
    QSignalSpy posted(&server, &CPageServer::postReceived);
    for (const Case &c : cases) {
        // The server runs on this thread: the exchange is driven from a
        // helper that lets its events run.
        int status = -1;
        QTcpSocket socket;
        testsupport::EventWait wait;
        // Both signals are needed, since the condition below can change with new bytes or with the
        // close. They are watched before connecting, so that no state change is missed.
        wait.watch(&socket, &QTcpSocket::stateChanged);
        wait.watch(&socket, &QTcpSocket::readyRead);
        socket.connectToHost(QHostAddress::LocalHost, server.port());
        ASSERT_TRUE(
            wait.until([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000));
        socket.write(c.request);
        QByteArray reply;
        EXPECT_TRUE(wait.until(
            [&] {
                // The reply may come in pieces, so each look adds what has arrived. The end of the
                // reply is recognised by the server closing the connection, which is why each case
                // uses a new socket.
                reply += socket.readAll();
                return socket.state() == QAbstractSocket::UnconnectedState;
            },
            5000))
            << c.what;
        // Picks up bytes that were still buffered when the connection closed.
        reply += socket.readAll();
        // In "HTTP/1.1 403 ..." the second word is the status. An empty or broken reply gives -1,
        // which equals no expected status.
        const QList<QByteArray> parts = reply.split(' ');
        status = parts.size() > 1 ? parts[1].toInt() : -1;
        EXPECT_EQ(status, c.status) << c.what;
        if (c.status == 200) {
            // Pages are rewritten under an unchanged address, so a cached copy would show old
            // values.
            EXPECT_TRUE(reply.contains("Cache-Control: no-store")) << c.what;
        }
    }
    EXPECT_EQ(posted.count(), 0);
}

// Idle connections neither stay for ever nor pile up: each has a deadline,
// and beyond the cap the oldest unanswered one is closed.
TEST(HmView, ServerBoundsIdleConnections)
{
    CPageStore store;
    store.Put("pagea.htm", "<b>x</b>");
    CPageServer server(store);
    ASSERT_TRUE(server.Listen());
    // Set before the first connection and far shorter than the 5000 allowed to the waits, so that
    // the deadline is reached within the test.
    server.SetRequestDeadline(300);

    // Every socket's state change may end a wait.
    testsupport::EventWait wait;
    // Sockets are kept in the order they were opened, so the index is also the age. They are held
    // by pointer because a QTcpSocket cannot be moved and `wait` watches its address.
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    const auto open = [&] {
        auto socket = std::make_unique<QTcpSocket>();
        wait.watch(socket.get(), &QTcpSocket::stateChanged);
        socket->connectToHost(QHostAddress::LocalHost, server.port());
        EXPECT_TRUE(
            wait.until([&] { return socket->state() == QAbstractSocket::ConnectedState; }, 5000));
        socket->write("GET /"); // never finished
        idle.push_back(std::move(socket));
    };
    for (int i = 0; i < CPageServer::MaxConnections + 4; ++i)
        open();
    // The four oldest were closed for the newer ones; the cap holds.
    EXPECT_TRUE(
        wait.until([&] { return idle[3]->state() == QAbstractSocket::UnconnectedState; }, 5000));
    // Waiting for idle[3] is enough, as the oldest go first: by then 0 to 2 are closed too.
    // idle[4] is the oldest that has to survive.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(idle[i]->state(), QAbstractSocket::UnconnectedState) << i;
    EXPECT_EQ(idle[4]->state(), QAbstractSocket::ConnectedState);
    EXPECT_LE(server.openConnections(), CPageServer::MaxConnections);

    // At the deadline every unfinished one is closed.
    EXPECT_TRUE(wait.until(
        [&] {
            return std::all_of(idle.begin(), idle.end(), [](const auto &s) {
                return s->state() == QAbstractSocket::UnconnectedState;
            });
        },
        5000));
    // The server forgets a connection when it closes it, before the peer
    // sees the close.
    EXPECT_EQ(server.openConnections(), 0);

    // A request still gets its answer.
    QTcpSocket socket;
    wait.watch(&socket, &QTcpSocket::stateChanged);
    wait.watch(&socket, &QTcpSocket::readyRead);
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(
        wait.until([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000));
    socket.write("GET /" + server.secret().toLatin1() + "/pagea.htm HTTP/1.1\r\n\r\n");
    QByteArray reply;
    EXPECT_TRUE(wait.until(
        [&] {
            reply += socket.readAll();
            // Waits for the page's content, not for the close, so the check below has the start of
            // the reply in any case.
            return reply.contains("<b>x</b>");
        },
        5000));
    EXPECT_TRUE(reply.startsWith("HTTP/1.1 200"));
}

TEST(HmView, IncludeFolderReplacesTheStyleSheetAndLogos)
{
    CPageStore store;
    CPageServer server(store);
    ASSERT_TRUE(server.Listen());
    const QString folder = testsupport::freshDir(QStringLiteral("htmlincl"));
    server.SetIncludeFolder(folder);
    QFile logo(folder + "/logo_rfid.gif");
    ASSERT_TRUE(logo.open(QIODevice::WriteOnly));
    logo.write("MYLOGO");
    // Closing writes out the buffered bytes; the server could otherwise find an empty file.
    logo.close();
    QTcpSocket socket;
    testsupport::EventWait wait;
    wait.watch(&socket, &QTcpSocket::stateChanged);
    wait.watch(&socket, &QTcpSocket::readyRead);
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(
        wait.until([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000));
    socket.write("GET /" + server.secret().toLatin1() + "/logo_rfid.gif HTTP/1.1\r\n\r\n");
    QByteArray reply;
    EXPECT_TRUE(wait.until(
        [&] {
            reply += socket.readAll();
            // Only at the close is the reply complete, which the comparison of its end relies on.
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        5000));
    // The blank line ends the head, so the body is exactly the file's six bytes with nothing
    // before them.
    EXPECT_TRUE(reply.endsWith("\r\n\r\nMYLOGO"));
}

TEST(HmView, StatusPageShowsDeviceTextAsText)
{
    // No device is selected and no page built: a status text can be shown without either.
    Browser b;
    QSignalSpy loaded(b.view.browser(), &QWebEngineView::loadFinished);
    ASSERT_TRUE(b.view.ShowStatusText("<script>document.title='owned'</script>"));
    ASSERT_TRUE(loaded.wait(LoadTimeoutMs));
    EXPECT_EQ(b.js("document.getElementsByTagName('b')[0].textContent").toString(),
              "<script>document.title='owned'</script>");
    // The title would read "owned" if the text had been run as a script.
    EXPECT_EQ(b.js("document.title").toString(), "tarnell Stelvane");
}

// Pages asked for while the browser still loads the one before: the page
// asked for last is the one shown, with what was written into it last (the
// waiting page shown twice, then page A written and shown at once, as a
// quick page job does).
TEST(HmView, ThePageAskedForLastIsShownWhenLoadsOverlap)
{
    Browser b;
    ASSERT_TRUE(b.buildAndShow());
    QWebEnginePage *page = b.view.browser()->page();
    // Until a load has ended well and none runs any more.
    const auto settled = [page] {
        // A new spy for each call, so the loads of an earlier step do not count for this one.
        QSignalSpy finished(page, &QWebEnginePage::loadFinished);
        const auto succeeded = [&finished] {
            return std::any_of(finished.begin(), finished.end(),
                               [](const QList<QVariant> &args) { return args.at(0).toBool(); });
        };
        // An overtaken load may end with false or while the next one already runs, so one signal
        // is not enough. The time limit applies to each wait, not to the whole loop.
        while (!succeeded() || page->isLoading())
            if (!finished.wait(LoadTimeoutMs))
                return false;
        return true;
    };
    const auto shownText = [&b] {
        // While documents change there may be no body yet; the script then gives an empty text
        // instead of an error.
        return b.js("document.body ? document.body.innerText : ''").toString().trimmed();
    };

    b.view.ShowWaitingPage();
    b.view.ShowWaitingPage();
    ASSERT_TRUE(settled());
    EXPECT_EQ(page->url(), b.view.PageUrl(CHmView::PageB));
    EXPECT_EQ(shownText(), QString::fromLatin1(CProgramPages::WaitingText));

    // No wait stands between these calls and the next, so the two loads of page B and the one of
    // page A overlap.
    b.view.ShowWaitingPage();
    b.view.ShowWaitingPage();
    ASSERT_TRUE(b.view.ShowStatusText("the device's page"));
    ASSERT_TRUE(settled());
    // Address and text are both checked: the address alone would not show whether the content
    // written last is the one displayed.
    EXPECT_EQ(page->url(), b.view.PageUrl(CHmView::PageA));
    EXPECT_EQ(shownText(), "the device's page");
}
