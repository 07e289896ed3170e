// The real program, offscreen, started with -c for a simulated configurable
// device and -autostart: it connects, downloads the device's description
// into the common data folder and builds the device's page from the areas
// it reads (the page goes into the page column).

#include "CChunkFile.h"
#include "ConfigAreaPersona.h"
#include "DescProgramBuilder.h"
#include "SimThread.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QThread>

#include <QProcess>
#include <functional>

using namespace descprogram;
using namespace kelvosim;

namespace {

bool eventually(const std::function<bool()> &ready, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!ready()) {
        if (timer.elapsed() > ms)
            return false;
        QThread::msleep(20);
    }
    return true;
}

quint32 crc(const QByteArray &bytes)
{
    return CChunkFile::crc32(bytes);
}

QByteArray descriptionFile()
{
    DescProgramBuilder b;
    b.configId = 0x00C0FFEE;
    b.title = "Configurable device";
    b.areas = {{0x10, 0, 0, 2}, {0x11, 0, 3, 1}};
    b.bindings = {{0, BindArea | BindingMsbFirst, 0, 16}, {1, BindArea, 0, 8}};
    std::size_t at = 0;
    b.page(KindPage, "Settings", at);
    b.number(KindNumber, 5, 0, "Interval", 0, 60000);
    b.number(KindNumber, 3, 1, "Power", 0, 100);
    b.endPage(at);
    const auto program = b.build();
    QByteArray bytes;
    CChunkFile file;
    file.OpenWriteBytes(&bytes);
    file.BeginContainer(CChunkFile::TagContainer);
    file.BeginWriteChunk(CChunkFile::TagProgram, 2);
    file.WriteString(QStringLiteral("CONFIGURABLE"));
    file.WriteBytes(reinterpret_cast<const char *>(program.data()), qint64(program.size()));
    file.EndChunk();
    file.EndContainer(CChunkFile::TagTrailer);
    file.CloseWrite();
    return bytes;
}

} // namespace

TEST(EndToEnd, ProgramConnectsDownloadsTheDescriptionAndReadsThePage)
{
    DeviceConfig device;
    device.name = "dev";
    device.address = 0x21;
    device.serialNumber = 0x00ABCDEF;
    device.deviceType = 0x2046;
    device.firmwareMajor = 2;
    device.firmwareMinor = 0x15;
    device.ascii = false;
    SimConfig config;
    config.devices = {device};
    LinkConfig line;
    line.name = "line";
    line.kind = LinkKind::Pty;
    config.links.push_back(line);
    SimThread sim(config);
    const QString slave = sim.begin();
    ASSERT_FALSE(slave.isEmpty());
    auto areas = std::make_shared<SimConfigAreas>();
    areas->setArea(0x10, QByteArray::fromHex("012C"));
    areas->setArea(0x11, QByteArray::fromHex("07"));
    const QByteArray description = descriptionFile();
    areas->setDescription(0x00C0FFEE, crc(description), 7, description, 40);
    installConfigAreaPersona(*sim.device("dev"), areas);

    const QString root = testsupport::scratchDir() + "/e2e";
    QDir(root).removeRecursively();
    QDir().mkpath(root + "/common");
    QDir().mkpath(root + "/user");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TAVRO_COMPORTS", "COM9=" + slave);
    env.insert("XDG_DATA_DIRS", root + "/common");
    env.insert("XDG_DATA_HOME", root + "/user");
    env.insert("XDG_CONFIG_HOME", root + "/config");
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(STELVANE_PROGRAM, {"-c9", "-b9600", "-a21", "-autostart"});
    ASSERT_TRUE(program.waitForStarted(10000));
    const bool read = eventually([&] { return areas->reads(0x10) > 0; }, 60000);
    program.terminate();
    if (!program.waitForFinished(10000))
        program.kill();
    ASSERT_TRUE(read) << program.readAllStandardError().toStdString();
    EXPECT_GE(areas->descriptionBlocks(), 3);
    QStringList stored;
    QDirIterator it(root, {"*.dfg"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        stored << it.next();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(stored[0].startsWith(root + "/common")) << stored[0].toStdString();
}
