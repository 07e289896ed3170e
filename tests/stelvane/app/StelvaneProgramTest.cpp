// The program builder that main() and the whole-program tests share: what it
// wires, and where downloaded descriptions go.

#include "StelvaneProgram.h"
#include "CAboutDlg.h"
#include "CConfigApp.h"
#include "CDeviceConfig.h"
#include "CMainFrame.h"
#include "CProgramFolders.h"
#include "ComPortMap.h"
#include "MessageBoxType.h"
#include "RegistryStore.h"
#include "StelvaneCommands.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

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

} // namespace

TEST(ProgramBuilder, WiresEveryCollaboratorOfTheConfigurationModel)
{
    const QString dir = testsupport::freshDir(QStringLiteral("program_builder"));
    RegistryStore registry(QStringLiteral("stelvane"), dir + "/registry.ini", dir + "/machine.ini");
    ComPortMap map(dir + "/comports.ini");
    StelvaneProgram::Setup setup;
    setup.registry = &registry;
    setup.programPath = dir + QStringLiteral("/stelvane");
    setup.comPorts = &map;
    setup.htmlView = false;
    StelvaneProgram program(std::move(setup));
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
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMB *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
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

// Commands whose window this version lacks stay disabled and say so in their
// prompt; the commands of what is built follow their rules.
TEST(ProgramBuilder, CommandsWithoutTheirWindowStayDisabledAndSaySo)
{
    using namespace stelvanecmd;
    ShownProgram shown(QStringLiteral("program_commands"));
    ASSERT_TRUE(shown.started);
    StelvaneProgram &program = *shown.program;
    CMainFrame *frame = program.frame();
    ASSERT_NE(frame, nullptr);
    const QString notYet = QStringLiteral("Not available in this version yet");

    // Every command of the menus and keys is either built or waits for a
    // window this version does not have: the documents (File, Format
    // Overview), the port, address and baud dialogs and the copy pages; in
    // this build without a page column also what the HTML view shows. The
    // README's "not yet" list names the same commands.
    const std::set<int> missing = {SetAddress, ReprogramBaudrate, PortSetup,   CopyConfiguration,
                                   FileNew,    FileOpen,          FileSave,    FileSaveAs,
                                   RecentFile, FormatOverview,    StartScreen, OpenWebInterface};
    std::set<int> shownAsMissing;
    for (const Popup &popup : kMenus)
        for (int i = 0; i < popup.count; ++i)
            if (popup.items[i].id != 0 && program.app().commandState(popup.items[i].id).missing)
                shownAsMissing.insert(popup.items[i].id);
    for (const Accelerator &key : kAccelerators)
        if (program.app().commandState(key.id).missing)
            shownAsMissing.insert(key.id);
    EXPECT_EQ(shownAsMissing, missing);
    for (int id : missing) {
        SCOPED_TRACE(id);
        const QList<QAction *> actions = frame->actions(id);
        ASSERT_FALSE(actions.isEmpty());
        for (QAction *a : actions) {
            EXPECT_FALSE(a->isEnabled());
            EXPECT_EQ(a->statusTip(), notYet);
        }
        EXPECT_FALSE(program.app().OnCommand(id));
    }
    // The service-mode keys have their dialog.
    EXPECT_TRUE(program.app().commandState(ServiceMode).enabled);

    const int built[] = {ShowVersion, SearchAddresses, TcpSearch};
    for (int id : built) {
        SCOPED_TRACE(id);
        for (QAction *a : frame->actions(id)) {
            EXPECT_TRUE(a->isEnabled());
            EXPECT_NE(a->statusTip(), notYet);
        }
    }
    EXPECT_EQ(frame->actions(ShowVersion).front()->statusTip(),
              QStringLiteral("request version information from the selected device"));
    EXPECT_EQ(frame->actions(TcpSearch).front()->statusTip(),
              QStringLiteral("search for new devices connected by TCP/IP (e.g. Ethernet)"));
    EXPECT_EQ(program.Exit(), 0);
}

TEST(ProgramBuilder, TheReloadOfferHasItsOwnCaption)
{
    ShownProgram shown(QStringLiteral("program_reload"));
    ASSERT_TRUE(shown.started);
    StelvaneProgram &program = *shown.program;
    QString title, text;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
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
    QTimer::singleShot(0, [&] {
        auto *about = qobject_cast<CAboutDlg *>(QApplication::activeModalWidget());
        ASSERT_NE(about, nullptr);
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

TEST(ProgramBuilder, AFileNamedOnTheCommandLineGetsAWordThatItIsNotOpened)
{
    ShownProgram shown(QStringLiteral("program_named_file"), {"-c9", "device.defg"}, false);
    ASSERT_TRUE(shown.started);
    QString text;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        text = box->text();
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        box->accept();
    });
    shown.program->Show();
    EXPECT_TRUE(text.contains("'device.defg' cannot be opened")) << text.toStdString();
    EXPECT_EQ(shown.program->Exit(), 0);
}
