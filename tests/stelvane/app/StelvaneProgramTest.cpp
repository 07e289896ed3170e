// The program builder that main() and the whole-program tests share: what it
// wires, and where downloaded descriptions go.

#include "StelvaneProgram.h"
#include "CConfigApp.h"
#include "CDeviceConfig.h"
#include "CProgramFolders.h"
#include "ComPortMap.h"
#include "RegistryStore.h"
#include "TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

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
