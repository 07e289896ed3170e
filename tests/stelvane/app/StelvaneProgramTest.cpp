// The program builder that main() and the whole-program tests share: what it
// wires, and where downloaded descriptions go.

#include "StelvaneProgram.h"
#include "ActivityQueue.h"
#include "AppPageSources.h"
#include "CAboutDlg.h"
#include "CBusWorker.h"
#include "CConfigApp.h"
#include "CConfigJobs.h"
#include "CDeviceConfig.h"
#include "CDeviceDialogs.h"
#include "CDeviceInfo.h"
#include "CDeviceList.h"
#include "CHtmlWriter.h"
#include "CMainFrame.h"
#include "CPageController.h"
#include "CPageStore.h"
#include "CProgramFolders.h"
#include "CProgramPages.h"
#include "CProgressWnd.h"
#include "CUpdateDoc.h"
#include "ComPortMap.h"
#include "ConfigurableAreas.h"
#include "EventWait.h"
#include "MessageBoxType.h"
#include "PortTestSupport.h"
#include "RegistryStore.h"
#include "ShowHideLog.h"
#include "StelvaneCommands.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Accepts every message box as it shows and keeps its caption and text; each
// one is a change for `wait`.
struct AcceptedBoxes
{
    struct Box
    {
        QString title, text;
    };
    explicit AcceptedBoxes(testsupport::EventWait &wait)
        : closer([this, &wait](QMessageBox *box) {
            boxes.push_back({box->windowTitle(), box->text()});
            box->accept();
            wait.changed();
        })
    {}
    std::vector<Box> boxes;
    WhenAnyShown<QMessageBox> closer;
};

// The program without its page column, started and shown, its files in a
// fresh folder of that name.
struct ShownProgram
{
    explicit ShownProgram(const QString &name, const QStringList &arguments = {"-c9"},
                          bool show = true)
        : dir(testsupport::freshDir(name))
        , registry(QStringLiteral("stelvane"), dir + "/registry.ini", dir + "/machine.ini")
        , map(dir + "/comports.ini")
    {
        StelvaneProgram::Setup setup;
        setup.registry = &registry;
        setup.programPath = dir + QStringLiteral("/stelvane");
        setup.comPorts = &map;
        setup.htmlView = false;
        program = std::make_unique<StelvaneProgram>(std::move(setup));
        started = program->Init(arguments) && program->Start();
        if (started && show)
            program->Show();
    }

    QString dir;
    RegistryStore registry;
    ComPortMap map;
    std::unique_ptr<StelvaneProgram> program;
    bool started = false;
};

// The program without the simulator: its files in a fresh folder, a plain
// text browser in the page column.
struct PlainProgram
{
    QString dir;
    RegistryStore registry;
    ComPortMap map;
    StelvaneProgram program;

    explicit PlainProgram(const QString &name)
        : dir(testsupport::freshDir(name))
        , registry(QStringLiteral("stelvane"), dir + "/registry.ini", dir + "/machine.ini")
        , map(dir + "/comports.ini")
        , program(setup())
    {}

    StelvaneProgram::Setup setup()
    {
        StelvaneProgram::Setup s;
        s.registry = &registry;
        s.programPath = dir + QStringLiteral("/stelvane");
        s.comPorts = &map;
        s.htmlView = false;
        return s;
    }
};

} // namespace

TEST(ProgramBuilder, WiresEveryCollaboratorOfTheConfigurationModel)
{
    PlainProgram plain(QStringLiteral("program_builder"));
    const QString &dir = plain.dir;
    StelvaneProgram &program = plain.program;
    ASSERT_TRUE(program.Init({QStringLiteral("-c9")}));
    ASSERT_TRUE(program.Start());
    const CDeviceConfig &model = program.model();
    EXPECT_TRUE(model.hasNotifier());
    EXPECT_TRUE(model.hasFileDeviceProvider());
    EXPECT_TRUE(model.hasErrorReporter());
    EXPECT_NE(model.programVersionText(), "Stelvane") << "the version resource's text";
    // The description folders in their order: the program folder's "cfg",
    // the program folder, the user's and the common data folder.
    ASSERT_EQ(model.descriptionFolders().size(), 4u);
    EXPECT_EQ(QString::fromStdString(model.descriptionFolders()[0]),
              QDir::toNativeSeparators(dir + "/cfg/"));
    EXPECT_EQ(QString::fromStdString(model.descriptionFolders()[1]),
              QDir::toNativeSeparators(dir + "/"));
    EXPECT_EQ(program.Exit(), 0);
}

TEST(ProgramBuilder, AFileEntrysIdentityLivesInItsRecord)
{
    PlainProgram plain(QStringLiteral("program_identity"));
    const QString &dir = plain.dir;
    StelvaneProgram &program = plain.program;
    ASSERT_TRUE(program.Init({QStringLiteral("-c9")}));
    ASSERT_TRUE(program.Start());
    // A loaded file names its description program and identity.
    const std::string path = (dir + "/saved.defg").toStdString();
    CfgDevice *view =
        program.model().fileDeviceProvider()(path, 0x12345678, 0x1111, 0x2222, 0x0102, "TESTDEV");
    ASSERT_NE(view, nullptr);
    CDeviceInfo *entry = program.configJobs().recordOf(view);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetDescriptionId(), QStringLiteral("TESTDEV"));
    EXPECT_EQ(entry->m_cfgId, 0x12345678u);
    // The view is refreshed from the record whenever the model is handed the
    // device again, and keeps what the file said.
    view->image.assign(8, 0x5A);
    CfgDevice *again = program.configJobs().cfgDevice(entry);
    EXPECT_EQ(again, view);
    EXPECT_EQ(again->descriptionId, "TESTDEV");
    EXPECT_EQ(again->configId, 0x12345678u);
    EXPECT_EQ(again->serialNumber, 0x1111u);
    EXPECT_EQ(again->image, std::vector<uint8_t>(8, 0x5A)) << "the image lives in the view";
    EXPECT_EQ(program.Exit(), 0);
}

TEST(ProgramBuilder, AJobReachesTheWorkerWithItsObjectSourceAndExplicitTarget)
{
    PlainProgram plain(QStringLiteral("program_activity"));
    const QString &dir = plain.dir;
    StelvaneProgram &program = plain.program;
    ASSERT_TRUE(program.Init({QStringLiteral("-c9")}));
    ASSERT_TRUE(program.Start());
    CDeviceInfo *target = program.devices().AddFile(dir + "/target.defg");
    CDeviceInfo *source = program.devices().AddFile(dir + "/source.defg");
    ASSERT_TRUE(target && source);
    ASSERT_NE(program.devices().GetSelectedDevice(), target) << "the target is not the selection";
    struct Seen
    {
        quint32 value;
        JobObject *object;
        CDeviceInfo *record;
        CDeviceInfo *target;
    };
    std::promise<Seen> seen;
    program.worker().SetJobHandler(
        CBusWorker::JobBindModel, [&](CBusWorker &w, const JobData &data) {
            seen.set_value({data.value, data.object.get(), data.record, w.jobRecord()});
            return 0;
        });
    auto object = std::make_shared<JobObject>();
    ASSERT_TRUE(program.app().QueueActivity(
        Activity(CBusWorker::JobBindModel, JobData{7, object, source}, target)));
    auto result = seen.get_future();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const Seen s = result.get();
    EXPECT_EQ(s.value, 7u);
    EXPECT_EQ(s.object, object.get());
    EXPECT_EQ(s.record, source);
    EXPECT_EQ(s.target, target);
    EXPECT_EQ(program.Exit(), 0);
}

// A host that takes no connection: -autostart connects to it. The connect
// shows its status in the progress window after a while, and Esc there ends
// it at once, leaving the worker free.
TEST(ProgramBuilder, AnAutostartConnectToASilentHostShowsItsStatusAndEscEndsIt)
{
    porttest::FullListener silent;
    // Looks again when a window showed, the progress window went, the
    // worker went idle (it outlives the program, which reports to it).
    testsupport::EventWait wait;
    PlainProgram plain(QStringLiteral("program_silent_host"));
    StelvaneProgram &program = plain.program;
    ASSERT_TRUE(program.Init({QStringLiteral("-c") + silent.name(), QStringLiteral("-autostart")}));
    ASSERT_TRUE(program.Start());
    // The box that follows a failed open is modal: it is read and closed
    // from inside its own event loop.
    QStringList boxes;
    QElapsedTimer sinceEsc;
    qint64 boxAfterEscMs = -1;
    WhenAnyShown<QMessageBox> closer([&](QMessageBox *box) {
        if (boxAfterEscMs < 0 && sinceEsc.isValid())
            boxAfterEscMs = sinceEsc.elapsed();
        boxes << box->text();
        box->reject();
        wait.changed();
    });
    WhenAnyShown<CProgressWnd> progressShown([&](CProgressWnd *) { wait.changed(); });
    program.worker().setIdleObserver([&wait] { wait.wake(); });
    program.Show();
    ASSERT_TRUE(wait.until([&] { return program.frame()->progressWindow() != nullptr; }, 10000))
        << "the connect's status window";
    EXPECT_EQ(program.frame()->progressWindow()->text(),
              QStringLiteral("connecting to  127.0.0.1 : %1").arg(silent.listener.port));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(program.worker().IsBusy()) << "the connect is still under way";
    sinceEsc.start();
    wait.watch(program.frame()->progressWindow(), &QObject::destroyed);
    QMetaObject::invokeMethod(program.frame()->progressWindow(), "reject");
    // The guards end only a failed wait; the kernel's own time-out of the
    // connect is minutes away.
    EXPECT_TRUE(wait.until(
        [&] { return !program.worker().IsBusy() && program.frame()->progressWindow() == nullptr; },
        30000));
    testsupport::printTime("esc_to_idle_ms", sinceEsc.elapsed());
    EXPECT_TRUE(wait.until([&] { return !boxes.isEmpty(); }, 30000));
    // Esc ended the connect: the box gives no reason, where a connect that
    // ran out would add the system's error.
    EXPECT_EQ(boxes, QStringList{QStringLiteral("can't connect to '%1'").arg(silent.name())});
    EXPECT_GE(boxAfterEscMs, 0);
    testsupport::printTime("esc_to_box_ms", boxAfterEscMs);
    EXPECT_EQ(program.Exit(), 0);
}

TEST(ProgramBuilder, DescriptionsGoToTheUsersFolderWhenTheCommonOneCannotBeMade)
{
    const QString dir = testsupport::freshDir(QStringLiteral("program_download"));
    CProgramFolders folders(dir + QStringLiteral("/stelvane"));
    folders.setSpecialFolder(CProgramFolders::CommonAppData, QStringLiteral("/proc/no-such"));
    folders.setSpecialFolder(CProgramFolders::UserAppData, dir + QStringLiteral("/user"));
    folders.setSpecialFolder(CProgramFolders::Documents, dir + QStringLiteral("/docs"));
    QDir().mkpath(dir + QStringLiteral("/user"));
    const CConfigJobs::Folders download = StelvaneProgram::downloadFolders(folders);
    EXPECT_TRUE(download.common.isEmpty()) << download.common.toStdString();
    EXPECT_EQ(download.user, dir + QStringLiteral("/user/tarnell/stelvane/"));

    CProgramFolders writable(dir + QStringLiteral("/stelvane"));
    writable.setSpecialFolder(CProgramFolders::CommonAppData, dir + QStringLiteral("/common"));
    writable.setSpecialFolder(CProgramFolders::Documents, dir + QStringLiteral("/docs"));
    QDir().mkpath(dir + QStringLiteral("/common"));
    EXPECT_EQ(StelvaneProgram::downloadFolders(writable).common,
              dir + QStringLiteral("/common/tarnell/stelvane/"));
}

// The application's message boxes show the buttons, icon and default button
// their type asks for and answer with the button pressed.
TEST(ProgramBuilder, MessageBoxesHaveTheirTypesButtonsIconAndAnswer)
{
    using QMB = QMessageBox;
    struct Case
    {
        int type;
        QMB::Icon icon;
        QMB::StandardButtons buttons;
        QMB::StandardButton defaultButton;
        QMB::StandardButton press; // NoButton: Esc
        int answer;
    };
    const Case cases[] = {
        {msgbox::Ok, QMB::NoIcon, QMB::Ok, QMB::Ok, QMB::Ok, msgbox::AnswerOk},
        {msgbox::Ok | msgbox::IconError, QMB::Critical, QMB::Ok, QMB::Ok, QMB::NoButton,
         msgbox::AnswerOk},
        {msgbox::YesNo | msgbox::IconQuestion | msgbox::DefaultButton2, QMB::Question,
         QMB::Yes | QMB::No, QMB::No, QMB::Yes, msgbox::AnswerYes},
        {msgbox::YesNo | msgbox::IconWarning | msgbox::DefaultButton2, QMB::Warning,
         QMB::Yes | QMB::No, QMB::No, QMB::No, msgbox::AnswerNo},
        {msgbox::YesNoCancel | msgbox::IconQuestion | msgbox::DefaultButton2, QMB::Question,
         QMB::Yes | QMB::No | QMB::Cancel, QMB::No, QMB::NoButton, msgbox::AnswerCancel},
        {msgbox::OkCancel | msgbox::IconInformation, QMB::Information, QMB::Ok | QMB::Cancel,
         QMB::Ok, QMB::Cancel, msgbox::AnswerCancel},
    };

    ShownProgram shown(QStringLiteral("program_boxes"));
    ASSERT_TRUE(shown.started);
    StelvaneProgram &program = *shown.program;

    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        bool seen = false;
        WhenAnyShown<QMB> answer([&](QMB *box) {
            seen = true;
            EXPECT_EQ(box->windowTitle(), QStringLiteral("Stelvane"));
            EXPECT_EQ(box->text(), QStringLiteral("text"));
            EXPECT_EQ(box->icon(), c.icon);
            EXPECT_EQ(box->standardButtons(), c.buttons);
            EXPECT_EQ(box->defaultButton(), box->button(c.defaultButton));
            if (c.press == QMB::NoButton)
                box->reject();
            else
                box->button(c.press)->click();
        });
        EXPECT_EQ(program.app().DoMessageBox(QStringLiteral("text"), c.type), c.answer);
        EXPECT_TRUE(seen);
    }
    EXPECT_EQ(program.Exit(), 0);
}

// The program builds the worker, the dialogs and the document behind every
// command; built with a plain page column instead of the HTML view, only
// the commands that show its pages stay disabled, and every command keeps
// its own prompt.
TEST(ProgramBuilder, WithoutTheHtmlViewOnlyItsPageCommandsStayDisabled)
{
    using namespace stelvanecmd;
    ShownProgram shown(QStringLiteral("program_commands"));
    ASSERT_TRUE(shown.started);
    StelvaneProgram &program = *shown.program;
    CMainFrame *frame = program.frame();
    ASSERT_NE(frame, nullptr);

    const std::set<int> pageCommands = {CopyConfiguration, StartScreen, OpenWebInterface};
    for (int id : pageCommands) {
        SCOPED_TRACE(id);
        const QList<QAction *> actions = frame->actions(id);
        ASSERT_FALSE(actions.isEmpty());
        for (QAction *a : actions)
            EXPECT_FALSE(a->isEnabled());
        EXPECT_FALSE(program.app().OnCommand(id));
    }
    // The service-mode keys have their dialog.
    EXPECT_TRUE(program.app().commandState(ServiceMode).enabled);

    const int built[] = {ShowVersion, SearchAddresses, TcpSearch,
                         PortSetup,   FileOpen,        FormatOverview};
    for (int id : built) {
        SCOPED_TRACE(id);
        for (QAction *a : frame->actions(id))
            EXPECT_TRUE(a->isEnabled());
    }
    // Every command of the menus and keys shows its own prompt.
    for (const Prompt &prompt : kPrompts) {
        SCOPED_TRACE(prompt.id);
        const QString text = QString::fromLatin1(prompt.text).section(QLatin1Char('\n'), 0, 0);
        for (QAction *a : frame->actions(prompt.id))
            EXPECT_EQ(a->statusTip(), text);
    }
    EXPECT_EQ(program.Exit(), 0);
}

TEST(ProgramBuilder, TheReloadOfferHasItsOwnCaption)
{
    ShownProgram shown(QStringLiteral("program_reload"));
    ASSERT_TRUE(shown.started);
    StelvaneProgram &program = *shown.program;
    QString title, text;
    WhenAnyShown<QMessageBox> answer([&](QMessageBox *box) {
        title = box->windowTitle();
        text = box->text();
        box->button(QMessageBox::No)->click();
    });
    bool automatic = true;
    EXPECT_FALSE(program.frame()->askReload(QStringLiteral("dev.defg"), &automatic));
    EXPECT_FALSE(automatic);
    EXPECT_EQ(title, QStringLiteral("Modified file reload offer"));
    EXPECT_EQ(text, CConfigApp::reloadQuestion(QStringLiteral("dev.defg")));
    EXPECT_EQ(program.Exit(), 0);
}

TEST(ProgramBuilder, TheAboutBoxShowsTheProgramsIconAndKeepsItsLinesInside)
{
    ShownProgram shown(QStringLiteral("program_about"));
    ASSERT_TRUE(shown.started);
    StelvaneProgram &program = *shown.program;
    const QImage expected = CMainFrame::programIcon()
                                .pixmap(CAboutDlg::IconSize)
                                .toImage()
                                .convertToFormat(QImage::Format_ARGB32);
    bool seen = false;
    WhenAnyShown<CAboutDlg> answer([&](CAboutDlg *about) {
        seen = true;
        const auto *icon = about->findChild<QLabel *>("icon");
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->pixmap().toImage().convertToFormat(QImage::Format_ARGB32), expected);
        for (const char *name : {"line1", "line2"}) {
            const auto *line = about->findChild<QLabel *>(name);
            ASSERT_NE(line, nullptr);
            EXPECT_FALSE(line->text().isEmpty()) << name;
            EXPECT_LE(line->geometry().right(), about->contentsRect().right()) << name;
            // Every word of the line is shown: the label is as tall as its text needs.
            EXPECT_GE(line->height(), line->heightForWidth(line->width())) << name;
        }
        about->accept();
    });
    program.frame()->showAbout();
    EXPECT_TRUE(seen);
    EXPECT_EQ(program.Exit(), 0);
}

TEST(ProgramBuilder, AFileNamedOnTheCommandLineThatCannotBeOpenedEndsTheStart)
{
    ShownProgram shown(QStringLiteral("program_named_file"), {"-c9", "device.defg"}, false);
    ASSERT_TRUE(shown.started);
    QString text;
    WhenAnyShown<QMessageBox> answer([&](QMessageBox *box) {
        text = box->text();
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        box->accept();
    });
    EXPECT_FALSE(shown.program->Show());
    EXPECT_EQ(text, QStringLiteral("Unexpected file format."));
    EXPECT_EQ(shown.program->Exit(), 0);
}

// A description source opens through the compiler the options name: its own
// arguments first, then -v, -o=, -lst= and the source, each one argument.
// Exit status 0 loads the output; 1 says "Unexpected file format.". Either
// way the source is watched. Without -COMPILER a source does not open.
TEST(ProgramBuilder, ASourceOpensThroughTheCompilerAndItsExitStatusCounts)
{
    const QString base = testsupport::freshDir(QStringLiteral("program_compiler_files"));
    const QString description = base + "/built.dfg";
    {
        QFile file(description);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(configurable::descriptionFile());
    }
    // The stand-in compiler: copies its first argument to the output, notes
    // its arguments and ends with the status of its second.
    const QString compiler = base + "/stand in compiler.sh";
    {
        QFile file(compiler);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            "#!/bin/sh\n"
            "copy=\"$1\"; status=\"$2\"; shift 2\n"
            "printf '%s\\n' \"$@\" > \"$(dirname \"$copy\")/arguments.txt\"\n"
            "for a in \"$@\"; do case \"$a\" in -o=*) cp \"$copy\" \"${a#-o=}\";; esac; done\n"
            "exit \"$status\"\n");
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QString source = base + "/my device; source.cfg";
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("description source\n");
    }
    const auto run = [&](const QStringList &arguments, bool opens, const char *name) {
        SCOPED_TRACE(name);
        ShownProgram shown(QString::fromLatin1(name), arguments);
        ASSERT_TRUE(shown.started);
        CUpdateDoc *document = shown.program->document();
        ASSERT_NE(document, nullptr);
        QStringList boxes;
        WhenAnyShown<QMessageBox> closer([&](QMessageBox *box) {
            boxes << box->text();
            box->accept();
        });
        const std::size_t before = shown.program->model().programs().GetCount();
        EXPECT_EQ(document->OpenDocumentFile(source), opens);
        const std::size_t after = shown.program->model().programs().GetCount();
        EXPECT_EQ(after > before, opens);
        EXPECT_EQ(boxes, opens ? QStringList() : QStringList{"Unexpected file format."});
        // A source never stays the document's path.
        EXPECT_EQ(document->title(), QStringLiteral("no file loaded"));
        EXPECT_TRUE(document->pathName().isEmpty());
        EXPECT_EQ(shown.program->app().m_watchedFile, arguments.size() > 1 ? source : QString());
        EXPECT_EQ(shown.program->Exit(), 0);
    };
    const QString quoted = "\"" + compiler + "\" \"" + description + "\" ";
    run({"-c9", "-COMPILER:" + quoted + "0"}, true, "program_compiler_ok");
    QFile arguments(base + "/arguments.txt");
    ASSERT_TRUE(arguments.open(QIODevice::ReadOnly));
    const QStringList seen = QString::fromUtf8(arguments.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(seen.size(), 4);
    EXPECT_EQ(seen[0], "-v");
    EXPECT_TRUE(seen[1].startsWith("-o=") && seen[1].endsWith(".dfg")) << seen[1].toStdString();
    EXPECT_TRUE(seen[2].startsWith("-lst=") && seen[2].endsWith(".htm")) << seen[2].toStdString();
    EXPECT_EQ(seen[3], source);
    run({"-c9", "-COMPILER:" + quoted + "1"}, false, "program_compiler_fails");
    run({"-c9"}, false, "program_compiler_none");
}

namespace {

// A name server that does not answer until the test lets it: it counts the
// look-ups and the threads they came on, tells `onLookup` (from the looking
// thread) and answers "no such name" once released.
struct SilentNameServer
{
    std::mutex lock;
    std::condition_variable released;
    bool answering = false;
    std::vector<std::thread::id> threads;
    std::function<void()> onLookup;

    addressstrings::HostResolver resolver()
    {
        return [this](const QString &, in_addr *) {
            std::unique_lock hold(lock);
            threads.push_back(std::this_thread::get_id());
            if (onLookup)
                onLookup();
            released.wait(hold, [this] { return answering; });
            return false;
        };
    }
    std::size_t lookups()
    {
        std::lock_guard hold(lock);
        return threads.size();
    }
    void answer()
    {
        {
            std::lock_guard hold(lock);
            answering = true;
        }
        released.notify_all();
    }
    ~SilentNameServer() { answer(); }
};

} // namespace

// Port Setup takes a host name by its form at once, and so does the
// connection: only the port's open looks the name up, once, on the worker,
// while the window goes on. A failed open is one box that says why; a name
// of no host name's form gets its box from the program, with its caption.
TEST(ProgramBuilder, AHostNameIsLookedUpOnceByTheOpenAndAFailedOpenIsOneBox)
{
    SilentNameServer names;
    testsupport::EventWait wait;
    names.onLookup = [&wait] { wait.wake("looked up"); };
    const QString dir = testsupport::freshDir(QStringLiteral("program_host_name"));
    RegistryStore registry(QStringLiteral("stelvane"), dir + "/registry.ini", dir + "/machine.ini");
    ComPortMap map(dir + "/comports.ini");
    StelvaneProgram::Setup setup;
    setup.registry = &registry;
    setup.programPath = dir + QStringLiteral("/stelvane");
    setup.comPorts = &map;
    setup.htmlView = false;
    setup.resolver = names.resolver();
    QStringList portBoxes;
    setup.errorBox = [&](const QString &text, const QString &) {
        portBoxes << text;
        wait.changed();
    };
    StelvaneProgram program(std::move(setup));
    ASSERT_TRUE(program.Init({QStringLiteral("-c9")}));
    ASSERT_TRUE(program.Start());
    program.worker().setIdleObserver([&wait] { wait.wake("worker idle"); });
    AcceptedBoxes accepted(wait);
    std::vector<AcceptedBoxes::Box> &boxes = accepted.boxes;
    program.Show();

    // OK in Port Setup with a host name, and with a text of no host's form.
    const QString host = QStringLiteral("reader-7.plant.invalid");
    std::function<void(CCommSetupDlg *)> fill;
    WhenAnyShown<CCommSetupDlg> dialogFiller([&](CCommSetupDlg *dialog) { fill(dialog); });
    bool stayedOpen = true;
    fill = [&](CCommSetupDlg *dialog) {
        dialog->portBox()->setEditText(host);
        dialog->okButton()->click();
        stayedOpen = dialog->isVisible();
        if (stayedOpen)
            dialog->reject();
    };
    QElapsedTimer ok;
    ok.start();
    ASSERT_TRUE(program.app().OnCommand(stelvanecmd::PortSetup));
    EXPECT_FALSE(stayedOpen);
    testsupport::printTime("port_setup_ok_ms", ok.elapsed());
    EXPECT_EQ(names.lookups(), 0u) << "nothing looked up on the user-interface thread";
    EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
    QString port;
    program.app().GetConnection(nullptr, &port, nullptr);
    EXPECT_EQ(port, host);

    fill = [&](CCommSetupDlg *dialog) {
        dialog->portBox()->setEditText(QStringLiteral("no such host"));
        dialog->okButton()->click();
        stayedOpen = dialog->isVisible();
        if (stayedOpen)
            dialog->reject();
    };
    ASSERT_TRUE(program.app().OnCommand(stelvanecmd::PortSetup));
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("'no such host' is not a valid Hostname"));
    EXPECT_EQ(boxes[0].title, QStringLiteral("Stelvane"));
    boxes.clear();

    // The connect: one look-up, on the worker; the window goes on meanwhile.
    ASSERT_TRUE(program.app().OnCommand(stelvanecmd::ShowVersion));
    ASSERT_TRUE(wait.until([&] { return names.lookups() == 1; }, 10000));
    {
        std::lock_guard hold(names.lock);
        EXPECT_NE(names.threads[0], std::this_thread::get_id());
    }
    bool windowGoesOn = false;
    QTimer::singleShot(0, [&] {
        windowGoesOn = true;
        wait.changed();
    });
    EXPECT_TRUE(wait.until([&] { return windowGoesOn; }, 10000));
    names.answer();
    ASSERT_TRUE(wait.until([&] { return !boxes.empty() && !program.worker().IsBusy(); }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(names.lookups(), 1u) << "one look-up per open";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("can't connect to '%1'\n\n").arg(host)))
        << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[0].text.endsWith(QStringLiteral("'%1' is not a valid Hostname").arg(host)))
        << boxes[0].text.toStdString();
    EXPECT_TRUE(portBoxes.isEmpty()) << portBoxes.join('|').toStdString();
    boxes.clear();

    // A refused connect: one box, with the system's reason.
    quint16 closedPort = 0;
    {
        porttest::Listener gone;
        closedPort = gone.port;
    }
    const QString refused = QStringLiteral("127.0.0.1:%1").arg(closedPort);
    program.app().SetConnection(0, refused, 115200);
    ASSERT_TRUE(program.app().OnCommand(stelvanecmd::ShowVersion));
    ASSERT_TRUE(wait.until([&] { return !boxes.empty() && !program.worker().IsBusy(); }, 10000));
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.size() + std::size_t(portBoxes.size()), 1u)
        << portBoxes.join('|').toStdString();
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("can't connect to '%1'\n\n").arg(refused)))
        << boxes[0].text.toStdString();
    EXPECT_TRUE(
        boxes[0].text.contains(QStringLiteral("ATTENTION:  Windows Error #%1").arg(ECONNREFUSED)))
        << boxes[0].text.toStdString();
    EXPECT_EQ(names.lookups(), 1u);
    EXPECT_EQ(program.Exit(), 0);
}

// A -c text that names no connection (no COM port, no valid host and port)
// gets the box a failed connection of that text gets, naming it, and
// nothing is opened: not the stored port either (COM1 here), although
// -autostart was given, and the text is not stored for the next start.
// Digits alone that are no COM number are no host either (the system would
// read "2101" as 0.0.8.53). A COM number, a host name and a dotted address
// still connect, and are stored. "-c" without a text is an option without
// its value: the help, and the program ends. Blanks round a text are
// dropped; anything else behind an address makes the text none (the system
// would read "0 " as this machine). A stored port that names no connection
// (an older build stored digits alone) is named the same way when the
// connection falls back to it (no -c, or Tavro's "3F@"), and stays stored;
// the start page then offers no "Connect same device again" for the COM1
// that stood in for it, and a Connect posted all the same opens nothing.
TEST(ProgramBuilder, AMalformedAddressOnTheCommandLineIsNamedAndNothingOpens)
{
    // The HTML view's page side where the frame has none: the page posts
    // go to a controller whose pages are not shown.
    struct UnshownPages : PageView
    {
        bool ShowStartScreen() override { return false; }
        bool ShowSearchResult() override { return false; }
        bool ShowStatusText(const std::string &) override { return false; }
        bool ShowErrorStartPage(const std::string &) override { return false; }
        bool ShowCommunicationError() override { return false; }
        bool ShowFormatOverview() override { return false; }
        bool ShowCompilerListing(const std::string &) override { return false; }
        bool ShowUpdatePage(const std::string &, bool, const std::string &) override
        {
            return false;
        }
        void ShowPageA() override {}
        void ShowWaitingPage() override {}
    };
    enum class Outcome {
        Help,
        Named, // the box names the text
        OpensCom7,
        OpensListener,
    };
    // What a host and port that still connect reach.
    porttest::Listener listener;
    ASSERT_GT(listener.port, 0);
    const QString listened = QString::number(listener.port);
    const struct
    {
        QString option;
        Outcome outcome;
        QString named;
        QString stored = {}; // the port the registry holds at the start
    } cases[] = {
        {"-cfoo:", Outcome::Named, "foo:"},
        {"-cfoo:99999", Outcome::Named, "foo:99999"},
        {"-c::2101", Outcome::Named, ":2101"},
        {"-cfoo:0", Outcome::Named, "foo:0"},
        {"-c[::1", Outcome::Named, "[::1"},
        {"-c3F@foo:", Outcome::Named, "3F@foo:"},
        {"-c0", Outcome::Named, "0"},
        {"-c129", Outcome::Named, "129"},
        {"-c999", Outcome::Named, "999"},
        {"-c2101", Outcome::Named, "2101"},
        {"-c:2101", Outcome::Named, "2101"},
        {"-c129:2101", Outcome::Named, "129:2101"},
        {"-c", Outcome::Help, QString()},
        {"-c7", Outcome::OpensCom7, "COM7"},
        {"-clocalhost:" + listened, Outcome::OpensListener, "localhost:" + listened},
        {"-c127.0.0.1:" + listened, Outcome::OpensListener, "127.0.0.1:" + listened},
        {"-c7 ", Outcome::OpensCom7, "COM7"},
        {"-c129 ", Outcome::Named, "129"},
        {"-c0 ", Outcome::Named, "0"},
        {"-c129 x", Outcome::Named, "129 x"},
        {"-c7 :2101", Outcome::Named, "7 :2101"},
        {"-c127.0.0.1 foo:" + listened, Outcome::Named, "127.0.0.1 foo:" + listened},
        {"-c 0x7f000001:" + listened + " ", Outcome::OpensListener, "0x7f000001:" + listened},
        {"-autostart", Outcome::Named, "129", "129"},
        {"-c3F@", Outcome::Named, ":2101", ":2101"},
        {"-autostart", Outcome::Named, "0", " 0 "},
        {"-autostart", Outcome::OpensCom7, "COM7", " COM7\t"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.option.toStdString());
        const QString dir = testsupport::freshDir(QStringLiteral("program_bad_address"));
        RegistryStore registry(QStringLiteral("stelvane"), dir + "/registry.ini",
                               dir + "/machine.ini");
        if (!c.stored.isEmpty())
            registry.setUserValue(QLatin1String(CConfigApp::RegistryKey), "portname", c.stored);
        // The stored port a connection falls back to, and COM7, are lines
        // whose every open is seen.
        porttest::Pty line, seven;
        ASSERT_FALSE(line.path.isEmpty());
        ASSERT_FALSE(seven.path.isEmpty());
        const int opens = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        const int sevenOpens = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(opens, 0);
        ASSERT_GE(sevenOpens, 0);
        ASSERT_GE(::inotify_add_watch(opens, line.path.toLocal8Bit().constData(), IN_OPEN), 0);
        ASSERT_GE(::inotify_add_watch(sevenOpens, seven.path.toLocal8Bit().constData(), IN_OPEN),
                  0);
        ComPortMap map(dir + "/comports.ini");
        map.mapPort(1, line.path);
        map.mapPort(7, seven.path);
        testsupport::EventWait wait;
        QSocketNotifier sevenOpened(sevenOpens, QSocketNotifier::Read);
        QSocketNotifier connected(listener.fd, QSocketNotifier::Read);
        wait.watch(&sevenOpened, &QSocketNotifier::activated, "COM7 opened");
        wait.watch(&connected, &QSocketNotifier::activated, "connected");
        QStringList helpBoxes;
        StelvaneProgram::Setup setup;
        setup.registry = &registry;
        setup.programPath = dir + QStringLiteral("/stelvane");
        setup.comPorts = &map;
        setup.htmlView = false;
        setup.plainBox = [&](const QString &text) { helpBoxes << text; };
        StelvaneProgram program(std::move(setup));
        AcceptedBoxes accepted(wait);
        const std::vector<AcceptedBoxes::Box> &boxes = accepted.boxes;
        const QString namedBox = QStringLiteral("'%1' is not a valid Hostname").arg(c.named);
        const bool started = program.Init({c.option, "-autostart"});
        int peer = -1;
        switch (c.outcome) {
        case Outcome::Help:
            EXPECT_FALSE(started);
            ASSERT_EQ(helpBoxes.size(), 1);
            EXPECT_TRUE(helpBoxes[0].contains(QLatin1String("-cmyhost:10001")));
            break;
        case Outcome::Named:
            ASSERT_TRUE(started);
            ASSERT_TRUE(program.Start());
            ASSERT_TRUE(program.Show());
            EXPECT_TRUE(wait.until([&] { return !boxes.empty(); }, 10000));
            // What the start posted has run: no box came after this one.
            QCoreApplication::processEvents();
            EXPECT_EQ(boxes.size(), 1u);
            if (!boxes.empty()) {
                EXPECT_EQ(boxes[0].text.toStdString(), namedBox.toStdString());
                EXPECT_EQ(boxes[0].title, QStringLiteral("Stelvane"));
            }
            EXPECT_FALSE(program.worker().IsBusy());
            {
                // The start page as the HTML view writes it. The box names
                // the stored port when that was refused; otherwise the page
                // offers the connection as ever (COM1 where nothing is
                // stored).
                const bool storedRefused = !c.stored.isEmpty() && c.stored.trimmed() == c.named;
                AppPageSources sources(program.app(), &program.comPorts(), std::string());
                CPageStore store;
                CHtmlWriter html(&store);
                ASSERT_TRUE(CProgramPages(html, sources).WriteStartPage("start.htm"));
                const std::string start = store.Get("start.htm").value_or("");
                const std::string offer = "Connect same device again";
                if (storedRefused) {
                    EXPECT_EQ(start.find(offer), std::string::npos)
                        << "an offer to open a port nobody chose";
                    UnshownPages view;
                    CPageController(program.app(), program.model(), sources, view)
                        .OnAction(CPageController::ActionConnect, "Connect");
                } else {
                    EXPECT_NE(start.find(offer), std::string::npos);
                    const std::string port = c.stored.isEmpty() ? "COM1" : c.stored.toStdString();
                    EXPECT_NE(start.find(port + ", 115200 Baud"), std::string::npos) << start;
                }
            }
            break;
        case Outcome::OpensCom7:
        case Outcome::OpensListener: {
            ASSERT_TRUE(started);
            ASSERT_TRUE(program.Start());
            ASSERT_TRUE(program.Show());
            char events[4096];
            const bool reached = wait.until(
                [&] {
                    if (c.outcome == Outcome::OpensCom7)
                        return ::read(sevenOpens, events, sizeof events) > 0;
                    pollfd pending{listener.fd, POLLIN, 0};
                    if (::poll(&pending, 1, 0) != 1)
                        return false;
                    peer = ::accept(listener.fd, nullptr, nullptr);
                    return true;
                },
                10000);
            EXPECT_TRUE(reached) << "the -autostart connect";
            for (const AcceptedBoxes::Box &box : boxes)
                EXPECT_NE(box.text.toStdString(), namedBox.toStdString());
            break;
        }
        }
        EXPECT_EQ(program.Exit(), 0);
        if (peer >= 0)
            ::close(peer);
        // The worker has ended: a connect not taken above was made all the
        // same. It is dropped, so the next row's connect is its own.
        int strays = 0;
        for (int stray; (stray = listener.accept(0)) >= 0; ++strays)
            ::close(stray);
        if (c.outcome == Outcome::Help || c.outcome == Outcome::Named)
            EXPECT_EQ(strays, 0) << "a connection to an address nobody named";
        // What the next start connects to: the text only where it connects.
        const std::optional<QString> stored =
            registry.userValue(QLatin1String(CConfigApp::RegistryKey), "portname");
        if (c.outcome == Outcome::Help)
            EXPECT_FALSE(stored);
        else if (c.outcome == Outcome::Named)
            EXPECT_EQ(stored.value_or("none").toStdString(),
                      c.stored.isEmpty() ? "COM1" : c.stored.toStdString());
        else
            EXPECT_EQ(stored.value_or("none").toStdString(), c.named.toStdString());
        // The worker has ended: every open it made has been seen.
        char events[4096];
        EXPECT_LE(::read(opens, events, sizeof events), 0) << "the stored port was opened";
        ::close(opens);
        ::close(sevenOpens);
    }
}
