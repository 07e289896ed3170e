// The HTML view's decisions without a browser: what each page button starts,
// which job shows a device, what a search's end shows, and the pages of the
// failure notifications.

#include "ActivityQueue.h"
#include "CConfigApp.h"
#include "CCopyPages.h"
#include "CDeviceConfig.h"
#include "CDeviceInfo.h"
#include "CDeviceList.h"
#include "CHtmlWriter.h"
#include "CPageController.h"
#include "CPageStore.h"
#include "CProgramPages.h"
#include "CfgDevice.h"
#include "DescProgramBuilder.h"
#include "MainFrameServices.h"
#include "RegistryStore.h"
#include "TestSupport.h"
#include "WorkerHost.h"

#include <gtest/gtest.h>

namespace {

struct Jobs : ActivityQueue
{
    QList<int> started;
    QList<Activity> activities;
    bool busy = false;
    bool queueAndStart(const Activity &activity) override
    {
        started.append(activity.job);
        activities.append(activity);
        return true;
    }
    bool queueAndStartIfIdle(const Activity &activity) override { return queueAndStart(activity); }
    bool isBusy() const override { return busy; }
};

struct Frame : MainFrameServices
{
    QList<std::pair<int, qint64>> notifications;
    void postNotify(int code, qint64 value) override { notifications.append({code, value}); }
    void postCommand(int) override {}
    void showIdleStatus() override {}
    int messageBox(const QString &, int) override { return 1; }
    bool askReload(const QString &, bool *) override { return false; }
    void showAbout() override {}
    void closeFrame() override {}
    void focusPane(bool) override {}
};

struct View : PageView
{
    QStringList shown;
    bool ShowStartScreen() override { return add("start"); }
    bool ShowSearchResult() override { return add("search result"); }
    bool ShowStatusText(const std::string &text) override
    {
        return add("status: " + QString::fromStdString(text));
    }
    bool ShowErrorStartPage(const std::string &text) override
    {
        return add("start: " + QString::fromStdString(text));
    }
    bool ShowCommunicationError() override { return add("communication error"); }
    bool ShowFormatOverview() override { return add("format overview"); }
    bool ShowCompilerListing(const std::string &path) override
    {
        return add("listing: " + QString::fromStdString(path));
    }
    bool ShowUpdatePage(const std::string &, bool, const std::string &text) override
    {
        return add("update: " + QString::fromStdString(text));
    }
    void ShowPageA() override { add("page A"); }
    void ShowWaitingPage() override { add("waiting"); }
    bool add(const QString &page)
    {
        shown << page;
        return true;
    }
};

struct Sources : ProgramPageSources
{
    bool zux = false;
    std::vector<Row> DeviceRows(unsigned) override { return {}; }
    std::vector<Row> NetworkPortRows(unsigned) override { return {}; }
    Connection CurrentConnection() override { return {}; }
    std::vector<Row> ComPorts() override { return {{"COM3", "USB serial"}, {"COM4", ""}}; }
    bool ZuxMode() override { return zux; }
    std::string VersionText() override { return "v1.25"; }
};

struct Controller : ::testing::Test
{
    QString dir = testsupport::freshDir(QStringLiteral("page_controller"));
    RegistryStore registry{QStringLiteral("stelvane"), dir + "/registry.ini", dir + "/machine.ini"};
    CConfigApp app{registry};
    CDeviceList devices;
    Jobs jobs;
    Frame frame;
    View view;
    Sources sources;
    CDeviceConfig model;
    CPageController pages{app, model, sources, view};

    void SetUp() override
    {
        app.m_options.setProgramPath(dir + "/stelvane");
        ASSERT_TRUE(app.InitInstance({"-c3", "-b9600"}));
        app.setDeviceList(&devices);
        app.setWorker(&jobs);
        app.setMainFrame(&frame);
    }
    void TearDown() override
    {
        app.setMainFrame(nullptr);
        app.setWorker(nullptr);
        app.setDeviceList(nullptr);
    }
    CDeviceInfo *device(quint8 address, const QString &port, quint32 cfgId)
    {
        auto *node = new CDeviceInfo(address, port, 9600);
        node->m_serial = 0x1000 + address;
        node->m_type = 0x2046;
        node->m_cfgId = cfgId;
        CDeviceInfo *kept = devices.Merge(node);
        if (kept != node)
            delete node;
        return kept;
    }
    CConfigApp::Connection connection()
    {
        CConfigApp::Connection c;
        app.GetConnection(&c.address, &c.port, &c.baud);
        return c;
    }
    bool posted(int code) const
    {
        for (const auto &n : frame.notifications)
            if (n.first == code)
                return true;
        return false;
    }
};

} // namespace

TEST_F(Controller, TheButtonsOfTheStartPageConnectAndSearch)
{
    // "Connect" and a device row's address: job 4 (show version and
    // configuration); the row's address text becomes the connection's port,
    // its baud stays.
    pages.OnAction(CPageController::ActionConnect, "Connect");
    EXPECT_EQ(jobs.started, QList<int>{4});
    pages.OnAction(CPageController::ActionConnectTo, "05@COM3");
    EXPECT_EQ(jobs.started, (QList<int>{4, 4}));
    EXPECT_EQ(connection().port, "05@COM3");
    EXPECT_EQ(connection().baud, 9600u);
    EXPECT_EQ(app.connection().baud, 9600u) << "the rate the settings keep";

    // A COM port row searches that port at 115200 Bd (job 16), and the view
    // gets the search's status text.
    jobs.started.clear();
    pages.OnAction(CPageController::ActionComPortBase + 1, "COM4");
    EXPECT_EQ(connection().port, "COM4");
    EXPECT_EQ(connection().baud, 115200u);
    EXPECT_EQ(jobs.started, QList<int>{16});
    EXPECT_TRUE(app.m_bSearchRunning);
    ASSERT_FALSE(frame.notifications.isEmpty());
    pages.OnUpdate(frame.notifications.first().first, frame.notifications.first().second);
    EXPECT_EQ(view.shown.last(), "status: search for Kelvo devices ...");

    // "Search Network": job 17. A row beyond the list, the tab: nothing.
    jobs.started.clear();
    pages.OnAction(CPageController::ActionSearchNetwork, "Search Network");
    EXPECT_EQ(jobs.started, QList<int>{17});
    jobs.started.clear();
    pages.OnAction(CPageController::ActionComPortBase + 2, "COM5");
    pages.OnAction(CPageController::ActionTab, "Start options");
    EXPECT_TRUE(jobs.started.isEmpty());
    EXPECT_EQ(connection().port, "COM4");

    // A configuration post: job 10 applies it and builds page A.
    pages.OnAction(CPageController::ActionApply, "");
    EXPECT_EQ(jobs.started, QList<int>{10});
}

TEST_F(Controller, InZuxModeAComPortRowConnectsTheReaderAtF1)
{
    sources.zux = true;
    pages.OnAction(CPageController::ActionComPortBase, "COM3");
    EXPECT_EQ(connection().address, 0xF1);
    EXPECT_EQ(connection().port, "COM3");
    EXPECT_EQ(connection().baud, 9600u);
    EXPECT_EQ(jobs.started, QList<int>{4});
    EXPECT_FALSE(app.m_bSearchRunning);
}

TEST_F(Controller, ADeviceIsShownByItsPageJobOrItsDescriptionFirst)
{
    // No description loaded: job 18 downloads it; its 0x900F then asks for
    // the page (job 10), whose 0x9009 shows page A.
    CDeviceInfo *dev = device(0x21, "COM3", 0x00C0FFEE);
    pages.OnUpdate(CPageController::HintSelect, recordValue(dev));
    EXPECT_EQ(jobs.started, QList<int>{18});
    EXPECT_EQ(view.shown, QStringList{"waiting"});
    EXPECT_EQ(devices.GetSelected(), dev);
    pages.OnUpdate(CPageController::HintDescription, recordValue(dev));
    EXPECT_EQ(jobs.started, (QList<int>{18, 10}));
    pages.OnUpdate(CPageController::HintPage, 1);
    EXPECT_EQ(view.shown.last(), "page A");
    pages.OnUpdate(CPageController::HintPage, 0);
    EXPECT_EQ(view.shown.last(), "communication error");

    // With its description loaded the page job runs at once.
    {
        ModelLockGuard lock(model.lock());
        model.programs().Add(0x00C0FFEE, "CONFIGURABLE", 0, 2);
    }
    jobs.started.clear();
    CDeviceInfo *other = device(0x22, "COM3", 0x00C0FFEE);
    pages.OnUpdate(CPageController::HintSelect, recordValue(other));
    EXPECT_EQ(jobs.started, QList<int>{10});

    // A port is no device: the running job is cancelled (job 1) and the
    // start options say so.
    jobs.started.clear();
    pages.ShowNode(dev->m_parent);
    EXPECT_EQ(jobs.started, QList<int>{1});
    EXPECT_EQ(view.shown.last(), "start: no device selected");
}

TEST_F(Controller, AFileEntryIsShownWithItsOwnConfiguration)
{
    using namespace descprogram;
    DescProgramBuilder b;
    b.configId = 0x00C0FFEE;
    b.title = "Saved device";
    b.areas = {{0x10, 0, 0, 1}};
    b.bindings = {{0, BindArea, 0, 8}};
    std::size_t at = 0;
    b.page(KindPage, "Settings", at);
    b.number(KindNumber, 3, 0, "Level", 0, 100);
    b.endPage(at);
    const auto program = b.build();
    CPageStore store;
    CHtmlWriter html(&store);
    {
        ModelLockGuard lock(model.lock());
        model.SetHtmlWriter(&html);
        model.programs()
            .Add(0x00C0FFEE, "CONFIGURABLE", 0, 2)
            ->SetData(program.data(), program.size());
    }
    // A device shown before: it stays the list's selection.
    CDeviceInfo *dev = device(0x21, "COM3", 0x00C0FFEE);
    pages.OnUpdate(CPageController::HintSelect, recordValue(dev));

    CDeviceInfo *file = devices.AddFile(dir + "/saved.defg");
    ASSERT_NE(file, nullptr);
    file->m_cfgId = 0x00C0FFEE;
    file->m_type = 0x2046;
    CfgDevice saved;
    saved.configId = 0x00C0FFEE;
    saved.deviceType = 0x2046;
    saved.descriptionId = "CONFIGURABLE";
    saved.fileEntry = true;
    saved.portName = CfgDevice::OfflinePort;
    saved.PrepareImage(3);
    saved.image = {AreaLoaded, 42, 0};
    CDeviceInfo *asked = nullptr;
    pages.SetModelDevice(
        [&](CDeviceInfo *record) {
            asked = record;
            return record == file ? &saved : nullptr;
        },
        "pagea.htm");
    jobs.started.clear();
    pages.OnUpdate(CPageController::HintSelect, recordValue(file));
    EXPECT_EQ(asked, file);
    EXPECT_EQ(jobs.started, QList<int>{1}) << "no page job: it would show the selected device";
    {
        ModelLockGuard lock(model.lock());
        EXPECT_EQ(model.device(), &saved);
    }
    EXPECT_EQ(view.shown.last(), "page A");
    ASSERT_TRUE(store.Get("pagea.htm").has_value());
    EXPECT_NE(store.Get("pagea.htm")->find("Saved device"), std::string::npos);
    EXPECT_EQ(devices.GetSelected(), dev);
    {
        ModelLockGuard lock(model.lock());
        model.SetHtmlWriter(nullptr);
    }
}

TEST_F(Controller, ASearchShowsItsOnlyDeviceOrTheResultPage)
{
    CDeviceInfo *root = devices.Lock();
    root->UpdateFlags(CDeviceInfo::FlagNotReported, CDeviceInfo::FlagReported, 0);
    devices.Unlock();
    app.m_bSearchRunning = true;
    CDeviceInfo *first = device(0x21, "COM3", 0x00C0FFEE);
    pages.OnUpdate(CPageController::HintSelect, recordValue(first));
    EXPECT_EQ(pages.pendingNode(), first);
    EXPECT_TRUE(jobs.started.isEmpty()) << "nothing runs beside the search";
    app.m_bSearchRunning = false;
    pages.OnUpdate(CPageController::HintSearchEnded, 0);
    EXPECT_EQ(pages.pendingNode(), nullptr);
    EXPECT_EQ(jobs.started, QList<int>{18}) << "the one device found is shown";

    // Two found: the result page.
    jobs.started.clear();
    app.m_bSearchRunning = true;
    pages.OnUpdate(CPageController::HintSelect, recordValue(device(0x22, "COM3", 0x00C0FFEE)));
    app.m_bSearchRunning = false;
    pages.OnUpdate(CPageController::HintSearchEnded, 0);
    EXPECT_EQ(view.shown.last(), "search result");
    EXPECT_TRUE(jobs.started.isEmpty());
    // Nothing found at all: the result page too.
    pages.OnUpdate(CPageController::HintSearchEnded, 0);
    EXPECT_EQ(view.shown.last(), "search result");
}

TEST_F(Controller, FailuresShowTheStartOptionsWithTheirBanner)
{
    app.SetConnection(0x21, "COM3", 57600);
    pages.OnUpdate(CPageController::HintConnectFailed, 4);
    EXPECT_EQ(view.shown.last(), "start: connect to 21 @ COM3 ( 57600 Baud ) failed");
    // "Cancel" / "OK" of a page: the waiting page, then the selection again.
    pages.OnAction(CPageController::ActionBack, "OK");
    EXPECT_EQ(view.shown.last(), "waiting");
    EXPECT_TRUE(posted(CPageController::HintSelect));
}

// The configuration copy pages on a tree of COM3 (source 02, targets 05 and
// 07 behind 05, device 06 of another scheme) and COM4 (target 09): the copy
// page's boxes and buttons by the number of targets, the chain of copy jobs
// with a failed second target, "Retry" and "OK".
struct CopyPages : Controller
{
    static constexpr quint32 Scheme = 0x000000AA;
    CPageStore store;
    CHtmlWriter html{&store};
    CDeviceInfo *source = nullptr;

    void SetUp() override
    {
        Controller::SetUp();
        pages.SetCopyPages(
            std::make_unique<CCopyPages>(app, model, html, sources, view, "pagea.htm"));
        source = device(0x02, "COM3", Scheme);
        device(0x05, "COM3", Scheme);
        device(0x06, "COM3", 0x000000BB);
        device(0x07, "05@COM3", Scheme);
        device(0x09, "COM4", Scheme);
        devices.SetSelected(source);
    }
    std::string page() const { return store.Get("pagea.htm").value_or(""); }
    bool has(const std::string &text) const { return page().find(text) != std::string::npos; }
    // A post of the page's boxes and button, as the browser sends it.
    void post(const std::string &body)
    {
        unsigned action = 0;
        std::string value;
        {
            ModelLockGuard lock(model.lock());
            model.ResetPostState();
            model.ParsePostBody(body);
            action = model.FinishPost(value);
        }
        pages.OnAction(action, value);
    }
    // The rows of the progress page: the state cells in order.
    std::vector<std::string> states() const
    {
        std::vector<std::string> cells;
        const std::string all = page();
        const std::size_t table = all.find("<table width=100%>\r\n");
        if (table == std::string::npos)
            return cells;
        const std::string text = all.substr(table);
        for (std::size_t at = text.find("<tr>"); at != std::string::npos;
             at = text.find("<tr>", at + 1)) {
            const std::size_t end = text.find("</tr>", at);
            const std::size_t last = text.rfind("<td", end);
            const std::size_t open = text.find('>', last) + 1;
            cells.push_back(text.substr(open, text.find("</td>", open) - open));
        }
        return cells;
    }
    CDeviceInfo *lastTarget() const
    {
        const Activity &a = jobs.activities.last();
        return a.target ? *a.target : nullptr;
    }
};

TEST_F(CopyPages, TheCopyPageOffersTheDevicesOfTheSameSchemeAsATree)
{
    pages.OnUpdate(CPageController::HintCopyPage, 0);
    EXPECT_EQ(view.shown.last(), "page A");
    EXPECT_TRUE(has("value=\"Possible targets for CFG:000000AA\"")) << page();
    // Three targets: unchecked, "Select ALL"; the source and the other
    // scheme's device are not offered.
    for (const char *box : {"name=\"v1\" value", "name=\"v2\" value", "name=\"v3\" value"})
        EXPECT_TRUE(has(std::string("<input type=\"checkbox\" ") + box)) << box;
    EXPECT_FALSE(has("name=\"v4\""));
    EXPECT_FALSE(has("checked"));
    EXPECT_TRUE(has("value=\"Select ALL\""));
    EXPECT_FALSE(has("Unselect ALL"));
    EXPECT_TRUE(has("value=\"Copy CFG into selected devices\""));
    EXPECT_TRUE(has("value=\"Cancel\""));
    EXPECT_FALSE(has("ADR 02")) << "the source is no target and not on a target's path";
    EXPECT_FALSE(has("ADR 06"));
    // COM3's 05 and 07 (behind 05), then COM4's 09: the tree in divs, two
    // blanks deeper per level; 05 is on the path to 07 and a target itself.
    const std::string tree = page();
    const std::size_t com3 = tree.find("<h3 style='margin:0px 0px 4px 0px'>COM3</h3>");
    const std::size_t v1 = tree.find("name=\"v1\"");
    const std::size_t v2 = tree.find("name=\"v2\"");
    const std::size_t com4 = tree.find("<h3 style='margin:0px 0px 4px 0px'>COM4</h3>");
    const std::size_t v3 = tree.find("name=\"v3\"");
    ASSERT_NE(com3, std::string::npos) << tree;
    EXPECT_TRUE(com3 < v1 && v1 < v2 && v2 < com4 && com4 < v3) << tree;
    EXPECT_TRUE(has("\r\n  <div class='treewire'>\r\n  <div class='treenode'>")) << tree;
    EXPECT_TRUE(has("\r\n    <div class='treetail'>\r\n    <div class='tailnode'>")) << tree;
    EXPECT_TRUE(has("\r\n  </div>\r\n  <div class='treetail'>")) << tree;
    EXPECT_TRUE(has("ADR 07") && has("2046/v0.00  SN:000004103")) << tree;
    EXPECT_EQ(source->m_flags & CCopyPages::PathFlag, 0u);

    // "Select ALL" collects again (a device found meanwhile appears) and
    // checks every box.
    device(0x0A, "COM4", Scheme);
    post("u6=Select ALL\r\n");
    EXPECT_TRUE(has("name=\"v4\" checked value=\"1\"")) << page();
    EXPECT_TRUE(has("value=\"Unselect ALL\""));
    EXPECT_FALSE(has("value=\"Select ALL\""));
    post("u9=Unselect ALL\r\n");
    EXPECT_FALSE(has("checked"));

    // One target: checked, "Unselect ALL". None: the text and only "Cancel".
    device(0x0B, "COM4", 0x000000BB);
    devices.SetSelected(device(0x06, "COM3", 0x000000BB));
    pages.OnUpdate(CPageController::HintCopyPage, 0);
    EXPECT_TRUE(has("name=\"v1\" checked")) << page();
    EXPECT_TRUE(has("value=\"Unselect ALL\""));
    devices.SetSelected(device(0x0C, "COM4", 0x000000CC));
    pages.OnUpdate(CPageController::HintCopyPage, 0);
    EXPECT_TRUE(has(CCopyPages::NoTargetText)) << page();
    EXPECT_FALSE(has("Copy CFG"));
    EXPECT_TRUE(has("value=\"Cancel\""));
    EXPECT_FALSE(has("type=\"checkbox\""));
    EXPECT_TRUE(jobs.started.isEmpty());
}

TEST_F(CopyPages, AChainWithAFailedTargetShowsErrorAndRetryWritesOnlyThatOne)
{
    pages.OnUpdate(CPageController::HintCopyPage, 0);
    CDeviceInfo *const *targets = pages.copyPages()->targets().data();
    // All three chosen: the first is being written, the others wait.
    post("v1=1\r\nv2=1\r\nv3=1\r\nu5=Copy CFG into selected devices\r\n");
    EXPECT_TRUE(has("value=\"Copy progress\""));
    EXPECT_EQ(states(), (std::vector<std::string>{"working", "pending", "pending"}));
    EXPECT_FALSE(has("value=\"OK\"") || has("value=\"Retry\""));
    ASSERT_EQ(jobs.started, QList<int>{CCopyPages::JobCopy});
    EXPECT_EQ(jobs.activities.last().data.record, source);
    EXPECT_EQ(lastTarget(), targets[1]);

    pages.OnUpdate(CPageController::HintCopyResult, 1);
    EXPECT_EQ(states(), (std::vector<std::string>{"ok", "working", "pending"}));
    EXPECT_EQ(lastTarget(), targets[2]);
    // The second (07 behind 05) fails: the others are still written, and
    // every page from now on offers "Cancel" and "Retry".
    pages.OnUpdate(CPageController::HintCopyResult, 0);
    EXPECT_EQ(states(), (std::vector<std::string>{"ok", "ERROR", "working"}));
    EXPECT_TRUE(has("<td id=\"err\">[ COM3 ] - [ 05 ] - [ 07 ]</td>")) << page();
    EXPECT_TRUE(has("value=\"Retry\""));
    EXPECT_EQ(lastTarget(), targets[3]);
    pages.OnUpdate(CPageController::HintCopyResult, 1);
    EXPECT_EQ(states(), (std::vector<std::string>{"ok", "ERROR", "ok"}));
    EXPECT_TRUE(has("<td id=\"ok\">[ COM4 ] - [ 09 ]</td>")) << page();
    EXPECT_TRUE(has("value=\"Cancel\"") && has("value=\"Retry\""));
    EXPECT_EQ(jobs.started.size(), 3);

    // "Retry" writes only the second again; then "OK".
    post("u8=Retry\r\n");
    EXPECT_EQ(states(), (std::vector<std::string>{"ok", "working", "ok"}));
    ASSERT_EQ(jobs.started.size(), 4);
    EXPECT_EQ(lastTarget(), targets[2]);
    pages.OnUpdate(CPageController::HintCopyResult, 1);
    EXPECT_EQ(states(), (std::vector<std::string>{"ok", "ok", "ok"}));
    EXPECT_TRUE(has("value=\"OK\""));
    EXPECT_FALSE(has("Retry"));
    EXPECT_EQ(jobs.started.size(), 4);
    // "OK" goes back to the selected device.
    post("u7=OK\r\n");
    EXPECT_EQ(view.shown.last(), "waiting");

    // Nothing chosen: no rows, "OK", no job.
    pages.OnUpdate(CPageController::HintCopyPage, 0);
    post("u5=Copy CFG into selected devices\r\n");
    EXPECT_TRUE(states().empty());
    EXPECT_TRUE(has("value=\"OK\""));
    EXPECT_EQ(jobs.started.size(), 4);
}

// The end of a compilation shows the compiler's listing, once the document
// has one; before the first compilation, and without a document, the page
// stays.
TEST_F(Controller, ACompilationShowsTheListingOfTheDocument)
{
    struct Document : DocumentHost
    {
        QString listing;
        bool CommandEnabled(int) const override { return false; }
        void RunCommand(int) override {}
        QStringList RecentFiles() const override { return {}; }
        bool OpenFromShell(const QString &) override { return false; }
        QString Title() const override { return {}; }
        QString PathName() const override { return {}; }
        bool OwnsFile(const QString &) const override { return false; }
        void EnterEmptyState() override {}
        QString ListingFile() const override { return listing; }
        bool CanCloseFrame(bool) override { return true; }
    } document;
    pages.OnUpdate(CPageController::HintCompiled, 0);
    EXPECT_TRUE(view.shown.isEmpty());
    app.SetDocument(&document);
    pages.OnUpdate(CPageController::HintCompiled, 0);
    EXPECT_TRUE(view.shown.isEmpty()) << "nothing compiled yet";
    document.listing = dir + "/listing.htm";
    pages.OnUpdate(CPageController::HintCompiled, 0);
    EXPECT_EQ(view.shown, QStringList{"listing: " + document.listing});
    app.SetDocument(nullptr);
}
